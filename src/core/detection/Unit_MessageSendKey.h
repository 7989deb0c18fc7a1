#pragma once
#include <string>

#include "core/settings/Unit_MessageKey.h"

// Text the settings window shows for a send key; empty for mkNone and any
// value outside the enumeration.
std::string MessageKeyDisplayText(TMessageKey AKey);

// Presses the keystroke of AKey; mkNone and unknown values press nothing.
void SendMessageKey(TMessageKey AKey);
