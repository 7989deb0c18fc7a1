#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/zMemIniDoc.h"

enum class TIniOperation { ioRead = 0, ioWrite = 1 };

// One section of an INI text. A part reads its members from the document
// (ioRead) or writes them into it (ioWrite).
class TIniPart {
 public:
  virtual ~TIniPart() = default;
  virtual void ExchangeWithIni(TMemIniDoc& AIni, TIniOperation AOp) = 0;

 protected:
  // Member exchange by kind; a read falls back to the default (the current
  // value for text) when the key is missing or unreadable.
  static void ExchangeBool(TMemIniDoc& AIni, TIniOperation AOp, const std::string& ASection, const std::string& AKey,
                           bool& AMember, bool ADefault);
  static void ExchangeInteger(TMemIniDoc& AIni, TIniOperation AOp, const std::string& ASection, const std::string& AKey,
                              std::int32_t& AMember, std::int32_t ADefault);
  static void ExchangeText(TMemIniDoc& AIni, TIniOperation AOp, const std::string& ASection, const std::string& AKey,
                           std::string& AMember);
};

// A whole INI text made of parts; the field owns its parts.
class TIniField {
 public:
  TIniField() = default;
  virtual ~TIniField() = default;
  TIniField(const TIniField&) = delete;
  TIniField& operator=(const TIniField&) = delete;

  // Composed from the members.
  std::string BlobText();
  // Parses AText into the members; whatever no part reads is dropped.
  void SetBlobText(const std::string& AText);

  // Where the composed text is kept: set by the record that holds the
  // field. True when the text was stored.
  using TStore = std::function<bool(const std::string& AText)>;
  void SetStore(TStore AStore) { FStore = std::move(AStore); }
  // Composes the text and hands it to the store; false without a store or
  // when storing failed.
  bool SaveToDB();

  template <class TPart>
  TPart* CreatePartByClass() {
    auto Part = std::make_unique<TPart>();
    TPart* Result = Part.get();
    FParts.push_back(std::move(Part));
    return Result;
  }

 protected:
  // The field's own values, exchanged before the parts; none by default.
  virtual void ExchangeWithIni(TMemIniDoc& /*AIni*/, TIniOperation /*AOp*/) {}

 private:
  void ExchangeAll(TMemIniDoc& AIni, TIniOperation AOp);

  std::vector<std::unique_ptr<TIniPart>> FParts;
  TStore FStore;
};
