// What loading and unloading the plug-in module costs in memory over many
// cycles, as an engine that unloads plug-ins it is not using (or a media
// scanner that loads one per file) meets it. Each cycle loads the module with
// the platform loader, opens FILE with no code page set (a legacy file makes
// detection run), reads every chunk, seeks and reads again with logging on,
// closes the streams, deletes them, releases the plug-in object and unloads
// the module. After a few cycles that warm up what stays loaded for the rest
// of the process (ICU and its converters, the logging library), the process's
// resident memory is taken, then again after CYCLES more.
//
//   unload_memory [--plugin MODULE] [--cycles CYCLES] [FILE]
//
// FILE defaults to examples/cyrillic-cp1251.sub, CYCLES to 1000, MODULE to
// the module built beside. Logging goes to /dev/null unless KELVO_LOG is set.
// One line of key=value pairs; memory in KiB.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "bench_host.h"
#include "platform/dynamic_library.h"

namespace {

// Cycles run before the first figure: the first use of each converter and
// of the logging library makes what stays for the rest of the process.
constexpr int kWarmUpCycles = 10;

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One load-use-unload cycle; false when the module cannot be loaded or
// refuses the file.
bool cycle(const char* modulePath, const std::string& path) {
  Kelvo::platform::DynamicLibrary module = Kelvo::platform::DynamicLibrary::load(modulePath);
  const auto getPlugin =
      module.loaded() ? reinterpret_cast<Kelvo::GetPluginFunction*>(module.find(Kelvo::kGetPluginName)) : nullptr;
  if (getPlugin == nullptr) return false;
  Kelvo::bench::HostRig rig(getPlugin);
  if (rig.open(path) != Kelvo::kStatusOk) return false;
  Kelvo::StreamInterface* stream = rig.activate(std::numeric_limits<std::int32_t>::max());
  if (stream == nullptr) return false;
  const auto readAll = [stream] {
    for (;;) {
      Kelvo::MediaChunk* chunk = nullptr;
      if (stream->readStream(&chunk) != Kelvo::kStatusOk || chunk == nullptr) return;
      chunk->dispose();
    }
  };
  readAll();
  std::uint32_t seekedTo = 0;
  stream->seekStream(0, &seekedTo, 0);
  readAll();
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: unload_memory [--plugin MODULE] [--cycles CYCLES] [FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* modulePath = SUB_MODULE_PATH;
  int cycles = 1000;
  std::string path = SUB_EXAMPLES_DIR "/cyrillic-cp1251.sub";
  for (int next = 1; next < argc; ++next) {
    if (std::strcmp(argv[next], "--plugin") == 0 && next + 1 < argc) {
      modulePath = argv[++next];
    } else if (std::strcmp(argv[next], "--cycles") == 0 && next + 1 < argc) {
      cycles = std::atoi(argv[++next]);
      if (cycles <= 0) return usage();
    } else if (argv[next][0] == '-' || next + 1 != argc) {
      return usage();
    } else {
      path = std::filesystem::absolute(argv[next]).string();
    }
  }
  // Read by the logging library when the module first binds it.
  setenv("KELVO_LOG", "/dev/null", 0);

  for (int i = 0; i < kWarmUpCycles; ++i) {
    if (!cycle(modulePath, path)) {
      std::fprintf(stderr, "cannot load %s or open %s through it\n", modulePath, path.c_str());
      return 1;
    }
  }
  const long before = residentKiB();
  for (int i = 0; i < cycles; ++i) {
    if (!cycle(modulePath, path)) return 1;
  }
  const long after = residentKiB();
  std::printf("file=%s cycles=%d before_kb=%ld after_kb=%ld per_100_cycles_kb=%.1f\n", path.c_str(), cycles, before,
              after, static_cast<double>(after - before) * 100.0 / cycles);
  return 0;
}
