// What a host program needs to know about its own process: where its file
// lies (to find the plug-in module and the logging library beside it), its
// arguments, whether its output goes to a terminal, and the user's locale.
// Called from the program's main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Kelvo::platform {

// The running program's file as an absolute UTF-8 path; empty when the
// system cannot tell.
std::string executablePath();

// The program's arguments, its own name first, as UTF-8 texts. `argc` and
// `argv` are main()'s; where they do not carry every character (Windows
// hands main() its arguments in the ANSI code page), the system's own wide
// command line is read instead.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Makes standard output and error carry the program's bytes unchanged (no
// newline translation) and, when standard output is a terminal, makes the
// terminal show them as UTF-8 and obey the colour and bold sequences.
void prepareStandardOutput();

// How a write to standard output ended.
struct OutputWrite {
  enum class Result { written, readerGone, failed };
  Result result = Result::written;
  std::string reason;  // failed: the system's reason ("No space left on device")
};

// Writes all `size` bytes of `data` to standard output, past the C library's
// buffers, and says how it ended: every byte written, the reading end of a
// pipe closed (only when the broken-pipe signal is ignored; by default it
// ends the process quietly first), or failed.
OutputWrite writeStandardOutput(const char* data, std::size_t size);

// Whether standard output is an interactive terminal.
bool standardOutputIsTerminal();

// The width in columns of the terminal that standard output is, or 0 when it
// is no terminal or the system does not tell.
int standardOutputColumns();

// Whether standard error is an interactive terminal.
bool standardErrorIsTerminal();

// Why the file at `path` (UTF-8) cannot be opened for reading, in the
// system's words ("Permission denied"); empty when it can. The file is
// closed again at once.
std::string readAccessProblem(const std::string& path);

// The user's locale name as the system gives it ("de_AT.UTF-8" on POSIX,
// "de-AT" on Windows); empty when none is set.
std::string userLocaleName();

}  // namespace Kelvo::platform
