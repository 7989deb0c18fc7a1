/*
 * Moves settings between typed members and an INI text by way of a short-lived document. The same
 * exchange routine of a part serves both directions, so a key is read and written under one name.
 * Composing starts from an empty document and parsing from the given text; nothing of the document
 * is kept between calls.
 */
#include "core/settings/zIniField.h"

void TIniPart::ExchangeBool(TMemIniDoc& AIni, TIniOperation AOp, const std::string& ASection, const std::string& AKey,
                            bool& AMember, bool ADefault) {
  if (AOp == TIniOperation::ioRead) {
    AMember = AIni.ReadBool(ASection, AKey, ADefault);
  } else {
    AIni.WriteBool(ASection, AKey, AMember);
  }
}

void TIniPart::ExchangeInteger(TMemIniDoc& AIni, TIniOperation AOp, const std::string& ASection,
                               const std::string& AKey, std::int32_t& AMember, std::int32_t ADefault) {
  if (AOp == TIniOperation::ioRead) {
    AMember = AIni.ReadInteger(ASection, AKey, ADefault);
  } else {
    AIni.WriteInteger(ASection, AKey, AMember);
  }
}

void TIniPart::ExchangeText(TMemIniDoc& AIni, TIniOperation AOp, const std::string& ASection, const std::string& AKey,
                            std::string& AMember) {
  // The member is its own default, so a text lacking the key leaves the value of an earlier
  // SetBlobText in place.
  if (AOp == TIniOperation::ioRead)
    AMember = AIni.ReadString(ASection, AKey, AMember);
  else
    AIni.WriteString(ASection, AKey, AMember);
}

void TIniField::ExchangeAll(TMemIniDoc& AIni, TIniOperation AOp) {
  ExchangeWithIni(AIni, AOp);
  // Parts run in the order they were created, which sets the order of their sections in a composed
  // text.
  for (auto& Part : FParts) Part->ExchangeWithIni(AIni, AOp);
}

std::string TIniField::BlobText() {
  TMemIniDoc Ini;
  ExchangeAll(Ini, TIniOperation::ioWrite);
  return Ini.Text();
}

void TIniField::SetBlobText(const std::string& AText) {
  TMemIniDoc Ini(AText);
  ExchangeAll(Ini, TIniOperation::ioRead);
}

bool TIniField::SaveToDB() { return FStore && FStore(BlobText()); }
