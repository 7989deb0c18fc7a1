#pragma once

namespace posix {
// iconv's own GBK byte count of a code point: 1 for ASCII and for what its
// GBK cannot hold. Without the code-page-936 corrections.
int IconvGbkByteCount(char32_t ACodePoint);
}  // namespace posix
