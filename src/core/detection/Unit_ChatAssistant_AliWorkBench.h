#pragma once
#include "core/detection/Unit_ChatAssistant.h"

class TChatAssistant_AliWorkBench : public TChatAssistant_ByRule {
 public:
  TChatAssistant_AliWorkBench()
      : TChatAssistant_ByRule({&Rule(), &ReceptionRule()}, TAssistantName::anAliWorkBench,
                              "TChatAssistant_AliWorkBench") {}
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "StandardFrame",
        .ChildClassName = "StandardWindow",
        .ChildCaption = "contactlistpagecontainer",
        .ChildMustExist = false,
        .Style = 0x94030000u,    // popup, visible, clip siblings, min/max boxes
        .StyleEx = 0x00040000u,  // app window
    };
    return Value;
  }
  // Today's Qianniu ("AliWorkbench.exe"): the reception window, whatever its
  // class, by its caption's ending; its notification pop-ups end otherwise.
  static const TChatWindowRule& ReceptionRule() {
    static const TChatWindowRule Value{
        .ClassName = "*",
        .CaptionEndings = "-接待中心",
        .ProcessName = "AliWorkbench.exe",
        .ExcludeOwned = true,
        .MustBeVisible = true,
        .ExcludeCloaked = true,
        .ExcludeToolWindow = true,
    };
    return Value;
  }
};
