#include "platform/x11/zSecrets_X11.h"

#ifdef QUILLET_HAVE_LIBSECRET
#include <dlfcn.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

using TStore = gboolean (*)(const SecretSchema*, const gchar*, const gchar*, const gchar*, GCancellable*, GError**,
                            ...);
using TLookup = gchar* (*)(const SecretSchema*, GCancellable*, GError**, ...);
using TFree = void (*)(gchar*);
using TErrorFree = void (*)(GError*);

// The pointers are used only when Loaded() finds all of them, so a library lacking one symbol
// counts as not installed.
struct TLibSecret {
  TStore Store = nullptr;
  TLookup Lookup = nullptr;
  TFree Free = nullptr;
  TErrorFree ErrorFree = nullptr;
  bool Loaded() const { return Store != nullptr && Lookup != nullptr && Free != nullptr && ErrorFree != nullptr; }
};

const TLibSecret& Library() {
  static TLibSecret Lib;
  static std::once_flag Once;
  std::call_once(Once, [] {
    // The handle is never closed, because the pointers must stay valid until the program ends.
    void* Handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (Handle == nullptr) return;
    Lib.Store = reinterpret_cast<TStore>(dlsym(Handle, "secret_password_store_sync"));
    Lib.Lookup = reinterpret_cast<TLookup>(dlsym(Handle, "secret_password_lookup_sync"));
    Lib.Free = reinterpret_cast<TFree>(dlsym(Handle, "secret_password_free"));
    // This one belongs to GLib; dlsym finds it because it also searches the libraries that
    // libsecret depends on.
    Lib.ErrorFree = reinterpret_cast<TErrorFree>(dlsym(Handle, "g_error_free"));
  });
  return Lib;
}

// Without an address or the runtime folder's bus, GLib would launch a bus
// of its own.
bool HasSessionBus() {
  const char* Address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (Address != nullptr && *Address != '\0') return true;
  const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code Error;
  return Runtime != nullptr && *Runtime != '\0' &&
         std::filesystem::exists(std::filesystem::path(Runtime) / "bus", Error);
}

// The "name" attribute is the search key: storing and looking up must pass the same schema and
// attribute to meet.
const SecretSchema* Schema() {
  static const SecretSchema Value = {
      "org.quillet.Password",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &Value;
}

}  // namespace

bool x11::StoreSecret(const std::string& AName, const std::string& ASecret) {
  const TLibSecret& Lib = Library();
  if (!Lib.Loaded() || !HasSessionBus()) return false;
  GError* Error = nullptr;
  // The attribute list is variadic and ends at the null pointer.
  const gboolean Stored = Lib.Store(Schema(), SECRET_COLLECTION_DEFAULT, ("Quillet " + AName).c_str(), ASecret.c_str(),
                                    nullptr, &Error, "name", AName.c_str(), nullptr);
  const bool Failed = Error != nullptr;
  if (Failed) Lib.ErrorFree(Error);
  return Stored != 0 && !Failed;
}

std::optional<std::string> x11::LookupSecret(const std::string& AName) {
  const TLibSecret& Lib = Library();
  if (!Lib.Loaded() || !HasSessionBus()) return std::nullopt;
  GError* Error = nullptr;
  gchar* Found = Lib.Lookup(Schema(), nullptr, &Error, "name", AName.c_str(), nullptr);
  if (Error != nullptr) {
    Lib.ErrorFree(Error);
    return std::nullopt;
  }
  if (Found == nullptr) return std::nullopt;
  // Copied before the library's own buffer goes back through its matching free function.
  std::string Secret = Found;
  Lib.Free(Found);
  return Secret;
}

#else

bool x11::StoreSecret(const std::string&, const std::string&) { return false; }
std::optional<std::string> x11::LookupSecret(const std::string&) { return std::nullopt; }

#endif
