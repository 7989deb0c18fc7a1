#pragma once
#include <optional>
#include <string>

// The desktop's Secret Service (a keyring daemon on the session bus)
// through libsecret, loaded at first use so that an idle program holds none
// of it. Nothing is tried without a session bus (it would start one).
namespace x11 {
bool StoreSecret(const std::string& AName, const std::string& ASecret);
std::optional<std::string> LookupSecret(const std::string& AName);
}  // namespace x11
