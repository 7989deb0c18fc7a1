// The transfer library opened when the first download needs it.
#include <dlfcn.h>

#include "core/update/zCurlLibrary.h"

namespace {

// T is deduced from the entry, so each symbol gets the function-pointer type its field declares;
// false when the library lacks the name.
template <class T>
bool Take(void* AHandle, const char* AName, T& AEntry) {
  AEntry = reinterpret_cast<T>(dlsym(AHandle, AName));
  return AEntry != nullptr;
}

// Gives the table only when every entry was found and the global initialisation succeeded, so a
// caller never sees a partly filled one.
const TCurlLibrary* Open() {
  void* Handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (Handle == nullptr) return nullptr;
  static TCurlLibrary Library{};
  if (Take(Handle, "curl_global_init", Library.GlobalInit) && Take(Handle, "curl_easy_init", Library.EasyInit) &&
      Take(Handle, "curl_easy_setopt", Library.EasySetopt) && Take(Handle, "curl_easy_perform", Library.EasyPerform) &&
      Take(Handle, "curl_easy_getinfo", Library.EasyGetinfo) &&
      Take(Handle, "curl_easy_cleanup", Library.EasyCleanup) &&
      Take(Handle, "curl_slist_append", Library.SlistAppend) &&
      Take(Handle, "curl_slist_free_all", Library.SlistFreeAll) && Library.GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK)
    return &Library;
  // Kept open: the library's global state may not survive an unload.
  return nullptr;
}

}  // namespace

const TCurlLibrary* TCurlLibrary::Load() {
  // The static runs Open once, even when first calls coincide. A null result is remembered too, so
  // a library installed later is found only after a restart.
  static const TCurlLibrary* const Library = Open();
  return Library;
}
