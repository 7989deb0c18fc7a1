#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_AliWorkBench : public TChatAssistant_ByRule {
 public:
  TChatAssistant_AliWorkBench()
      : TChatAssistant_ByRule({&Rule()}, TAssistantName::anAliWorkBench, "TChatAssistant_AliWorkBench") {}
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
};
