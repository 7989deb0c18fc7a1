#pragma once
#include <optional>
#include <string>

// The team password kept out of the settings text: sealed (AES-256-GCM)
// with a random key in a file of its own that only this user may read.
// The settings hold the sealed token; a settings text copied or sent
// elsewhere gives the password away no more than the text it stands in.
class TTeamPassword {
 public:
  explicit TTeamPassword(std::string AKeyFilePath);

  // The token to store; "" when no key could be made or read.
  std::string Protect(const std::string& APassword) const;
  // The password again; nothing for a token of another key, a damaged one,
  // or none.
  std::optional<std::string> Reveal(const std::string& AToken) const;

 private:
  // The key, made on first use (owner read and write only).
  std::optional<std::string> Key(bool ACreate) const;

  std::string FKeyFilePath;
};
