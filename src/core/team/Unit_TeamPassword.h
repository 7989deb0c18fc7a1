#pragma once
#include <optional>
#include <string>

class TSystemServices;

// The team password kept out of the settings text: in the system's secret
// store where there is one, otherwise sealed (AES-256-GCM) with a random key
// in a file of its own that only this user may read. The settings hold a
// token only; a settings text copied or sent elsewhere gives nothing away.
// The store may make the caller wait: not for the GUI thread.
class TTeamPassword {
 public:
  static constexpr const char* SecretName = "team-password";
  // The sealing key's file in the agent's data folder.
  static constexpr const char* KeyFileName = "team.key";

  // ASystem: the system's services (their secret store), or none.
  explicit TTeamPassword(std::string AKeyFilePath, TSystemServices* ASystem = nullptr);

  // The token to store; "" when no key could be made or read.
  std::string Protect(const std::string& APassword) const;
  // The password again; nothing for a token of another key, a damaged one,
  // or none.
  std::optional<std::string> Reveal(const std::string& AToken) const;

 private:
  // The key, made on first use (owner read and write only).
  std::optional<std::string> Key(bool ACreate) const;

  std::string FKeyFilePath;
  TSystemServices* FSystem;
};
