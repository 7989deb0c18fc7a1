// Where the settings and state texts are kept: the system record.
#include "data/Unit_Sys.h"
#include "settings/Unit_SettingField.h"
#include "settings/Unit_StatesField.h"

void TSettingField::ReadFromSys(const TEntity_Sys& ASys) { SetBlobText(ASys.SettingText); }

bool TSettingField::SaveToDB() { return TSys::SaveColumn("SettingText", BlobText()); }

void TStatesField::ReadFromSys(const TEntity_Sys& ASys) { SetBlobText(ASys.StatesText); }

bool TStatesField::SaveToDB() { return TSys::SaveColumn("StatesText", BlobText()); }
