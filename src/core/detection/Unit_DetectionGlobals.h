#pragma once
#include "core/detection/Unit_ForegroundWindowParams.h"

class TChatAssistant;

// The chat window the panel is docked to; cleared while not docked.
extern TForegroundWindowParams ChatWindowParams;
// The adapter that recognised ChatWindowParams; nullptr while not docked.
// Not owned: the adapters belong to the assistant list.
extern TChatAssistant* CurrentChatAssistant;
