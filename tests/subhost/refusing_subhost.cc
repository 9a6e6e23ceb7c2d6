// The main of subhost built with a refused allocation: SUB_REFUSE_ALLOCATION=k
// refuses the k-th operator new made from the start of subhost's own main on
// (0 or unset refuses none), and SUB_ALLOCATION_COUNT names a file that
// receives how many were made. The libraries' static objects, made before
// main, are not counted: no program can answer their failure.
#include <cstdio>
#include <cstdlib>

#include "refused_allocation.h"

int subhostMain(int argc, char** argv);  // subhost's main, renamed for this build

namespace {

const char* gCountFile = nullptr;

void writeCount() {
  Kelvo::testing::refused::disarm();
  if (gCountFile == nullptr) return;
  if (std::FILE* out = std::fopen(gCountFile, "w")) {
    std::fprintf(out, "%llu\n", static_cast<unsigned long long>(Kelvo::testing::refused::counted()));
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  gCountFile = std::getenv("SUB_ALLOCATION_COUNT");
  const char* failAt = std::getenv("SUB_REFUSE_ALLOCATION");
  std::atexit(writeCount);
  Kelvo::testing::refused::armEverywhere(failAt == nullptr ? 0 : std::strtoull(failAt, nullptr, 10));
  return subhostMain(argc, argv);
}
