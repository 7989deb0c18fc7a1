#pragma once
#include <string>

#include "core/settings/zIniField.h"

// Section "General" of the remembered state.
class TStatesField_General : public TIniPart {
 public:
  // Folder of the picture last chosen, with its trailing separator.
  std::string LastImageFolder;

  void ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) override {
    ExchangeText(AIni, AOp, "General", "LastImageFolder", LastImageFolder);
  }
};

// The typed view of the system record's StatesText.
class TStatesField : public TIniField {
 public:
  TStatesField() : General(CreatePartByClass<TStatesField_General>()) {}
  TStatesField_General* General;
};
