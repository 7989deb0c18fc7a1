#pragma once
#include "detection/Unit_ChatAssistant.h"

class TChatAssistant_AliIM : public TChatAssistant {
 public:
  static const TChatWindowRule& Rule() {
    static const TChatWindowRule Value{
        .ClassName = "StandardFrame",
        .ChildClassName = "StandardWindow",
        .ChildCaption = "contactlistpagecontainer",
        .ChildMustExist = true,
        .ExcludedCaptions = "阿里旺旺,消息管理中心",
        .ExcludedEndings = "-阿里旺旺",
    };
    return Value;
  }
  bool CheckIsChatWindow(const TForegroundWindowParams& AParams) const override {
    return Rule().Accepts(AParams);
  }
  TAssistantName AssistantName() const override { return TAssistantName::anAliIM; }
  std::string ClassName() const override { return "TChatAssistant_AliIM"; }
};
