#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_AliWorkBench : public TChatAssistant {
 public:
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "StandardFrame",
        .ChildClassName = "StandardWindow",
        .ChildCaption = "contactlistpagecontainer",
        .ChildMustExist = false,
        .Style = 0x94030000u,  // popup, visible, clip siblings, min/max boxes
        .StyleEx = 0x00040000u,  // app window
    };
    return Value;
  }
  bool CheckIsChatWindow(const TForegroundWindowParams& AParams) const override {
    return Rule().Accepts(AParams);
  }
  TAssistantName AssistantName() const override { return TAssistantName::anAliWorkBench; }
  std::string ClassName() const override { return "TChatAssistant_AliWorkBench"; }
};
