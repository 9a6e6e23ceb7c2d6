/*
 * Cuts tokens out of the caller's buffer in place, starting each search one past `position` and
 * ending each token by writing a NUL over its first delimiter.
 */
#include "sub/text_tokenizer.h"

#include <cstring>

namespace Kelvo {

char* TextTokenizer::nextToken(const char* delimiters) {
  const std::ptrdiff_t start =
      position + 1 + static_cast<std::ptrdiff_t>(std::strspn(buffer + position + 1, delimiters));
  if (buffer[start] == '\0') {
    // Keeps position + 1 on the terminating NUL, so every later call also finds nothing and
    // returns null.
    position = start - 1;
    return nullptr;
  }
  const std::ptrdiff_t stop = start + static_cast<std::ptrdiff_t>(std::strcspn(buffer + start, delimiters));
  if (buffer[stop] == '\0') {
    position = stop - 1;
  } else {
    buffer[stop] = '\0';
    position = stop;
  }
  return buffer + start;
}

}  // namespace Kelvo
