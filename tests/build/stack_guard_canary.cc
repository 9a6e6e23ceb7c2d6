// Overruns a buffer on the stack on purpose when its argument is 16 bytes
// or longer, so that a test can prove that the stack protector of an
// optimised Windows build ends the program before the function returns.
#include <cstdio>
#include <cstring>

namespace {

[[gnu::noinline]] std::size_t copyOnStack(const char* text) {
  char copy[16];
  std::strcpy(copy, text);
  return std::strlen(copy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (copyOnStack(argv[1]) == 0) return 3;
  std::puts("returned");
  return 0;
}
