#pragma once
#include <cstddef>
#include <string_view>

// Decodes the code point starting at APos and advances APos past it. A byte
// that does not start a valid sequence is taken as one code point U+FFFD
// and skipped alone, so that any input is walked to its end.
char32_t Utf8Next(std::string_view S, std::size_t& APos);
