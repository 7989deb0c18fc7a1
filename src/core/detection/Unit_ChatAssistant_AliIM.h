/*
 * Takes a StandardFrame window only when it has the contact-list child, which AliWorkBench's first
 * row requires to be absent.
 */
#pragma once
#include "core/detection/Unit_ChatAssistant.h"

class TChatAssistant_AliIM : public TChatAssistant_ByRule {
 public:
  TChatAssistant_AliIM() : TChatAssistant_ByRule({&Rule()}, TAssistantName::anAliIM, "TChatAssistant_AliIM") {}
  static const TChatWindowRule& Rule() {
    /* Static, so the pointer the constructor hands to the base stays valid. */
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
};
