#pragma once
#include <curl/curl.h>

// The transfer library's entry points the download uses. It is loaded on
// the first download, not at start: an idle program does not hold it and
// the many libraries it brings along.
struct TCurlLibrary {
  CURLcode (*GlobalInit)(long);
  CURL* (*EasyInit)();
  CURLcode (*EasySetopt)(CURL*, CURLoption, ...);
  CURLcode (*EasyPerform)(CURL*);
  CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...);
  void (*EasyCleanup)(CURL*);
  curl_slist* (*SlistAppend)(curl_slist*, const char*);
  void (*SlistFreeAll)(curl_slist*);

  // The loaded library, or nullptr when it cannot be loaded. Thread-safe;
  // it stays loaded once loaded.
  static const TCurlLibrary* Load();
};
