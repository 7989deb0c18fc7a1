/*
 * Holds the docking state that the detector writes and adapters read.
 */
#include "core/detection/Unit_DetectionGlobals.h"

TForegroundWindowParams ChatWindowParams;
TChatAssistant* CurrentChatAssistant = nullptr;
