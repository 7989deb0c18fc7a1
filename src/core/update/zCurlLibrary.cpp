#include "core/update/zCurlLibrary.h"

// Windows links the library with the program; elsewhere a platform piece
// opens it when first needed.
#ifdef _WIN32
const TCurlLibrary* TCurlLibrary::Load() {
  static const TCurlLibrary* const Library = [] {
    static const TCurlLibrary Linked{&curl_global_init,  &curl_easy_init,    &curl_easy_setopt,  &curl_easy_perform,
                                     &curl_easy_getinfo, &curl_easy_cleanup, &curl_slist_append, &curl_slist_free_all};
    return Linked.GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &Linked : nullptr;
  }();
  return Library;
}
#endif
