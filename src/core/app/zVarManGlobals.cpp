// The globals TVarMan installs live apart from it: code that only reads one
// (the Win32 cross-build among it) must not pull in the database layer.
#include "core/app/zVarMan.h"

TDmDB* DmDB = nullptr;
TDmMain* DmMain = nullptr;
TApp* App = nullptr;
TAnyDB_Firedac_Firebird* AnyDB = nullptr;
TCopyright* Copyright = nullptr;
TChatAssistantList* ChatAssistantList = nullptr;
