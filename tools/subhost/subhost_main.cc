// subhost: the reference host's command-line program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "exit_status.h"
#include "file_url.h"
#include "platform/host_process.h"
#include "standard_output.h"
#include "subhost.h"

namespace {

// With a null `value`, the variable only has to be set and non-empty, so NO_COLOR set to an empty
// string counts as unset; otherwise the whole value must match exactly.
bool environmentIs(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && (value == nullptr ? *set != '\0' : std::strcmp(set, value) == 0);
}

}  // namespace

int main(int argc, char** argv) try {
  Kelvo::platform::prepareStandardOutput();
  const std::vector<std::string> arguments = Kelvo::platform::commandLineArguments(argc, argv);
  std::vector<const char*> pointers;
  // The pointers borrow from `arguments`, which stays alive until runSubhost returns.
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  const std::string program = Kelvo::platform::executablePath();
  // With an error code, current_path does not throw; on failure the console gets an empty current
  // directory.
  std::error_code ignored;
  // Every write is checked: a failed one stops the program (see runSubhost).
  Kelvo::subhost::StandardOutput standardOutput;
  std::ostream out(&standardOutput);
  // With badbit in the exception mask, an exception thrown by the buffer during a write is
  // rethrown to the writer instead of only setting the bad flag.
  out.exceptions(std::ios::badbit);
  const Kelvo::subhost::Console console{out,
                                        std::cerr,
                                        Kelvo::platform::standardOutputIsTerminal(),
                                        Kelvo::subhost::pathFromUtf8(program).parent_path(),
                                        std::filesystem::current_path(ignored),
                                        Kelvo::platform::userLocaleName(),
                                        environmentIs("NO_COLOR", nullptr),
                                        environmentIs("TERM", "dumb"),
                                        Kelvo::platform::standardErrorIsTerminal()};
  return Kelvo::subhost::runSubhost(static_cast<int>(pointers.size()), pointers.data(), console);
} catch (const std::bad_alloc&) {
  // Before the console exists: the command line or the paths ran out of memory.
  std::fputs("subhost: out of memory\n", stderr);
  // Only allocation failure is caught here.
  return Kelvo::subhost::kExitRefused;
}
