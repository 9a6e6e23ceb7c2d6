// The subhost program playing to a terminal: run under a pseudo-terminal, it
// shows each subtitle until it ends, then clears it, with the clock on a
// status line below; colours follow --color, NO_COLOR and TERM.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "temp_files.h"
#include "terminal_text.h"

namespace Kelvo {
namespace {

struct TerminalRun {
  int status = -1;
  std::string out;
};

// Runs subhost with `arguments` from the project's folder, its standard
// output a pseudo-terminal `columns` wide in raw mode (so its bytes arrive
// unchanged), and `environment` ("NAME=value", or "NAME" to remove it) over
// TERM=xterm.
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                          unsigned short columns = 80) {
  int terminal = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    termios mode{};
    ::tcgetattr(STDOUT_FILENO, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("NO_COLOR");
    for (const std::string& setting : environment) {
      const std::size_t equals = setting.find('=');
      if (equals == std::string::npos) {
        ::unsetenv(setting.c_str());
      } else {
        ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
      }
    }
    if (::chdir(SUB_PROJECT_DIR) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(SUB_PROGRAM_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(SUB_PROGRAM_PATH, argv.data());
    ::_exit(127);
  }
  TerminalRun run;
  if (child < 0) return run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got > 0) {
      run.out.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the program closed the terminal (EIO) or it ended
    }
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

using testing::ScreenModel;
using testing::showsStatusClock;
using testing::withoutStatusLines;

const std::string kRange1 = "00:00:01.000 --> 00:00:03.500\n";
const std::string kRange2 = "00:00:04.200 --> 00:00:06.750\n";
const std::string kRange3 = "00:00:07.000 --> 00:00:09.050\n";
const std::string kText1 = "Good morning!\nLovely day, isn't it?";
const std::string kText2 = "It is. Shall we walk to the pond?";
const std::string kText3 = "After you.";

// The file's white bold text: white as the terminal's own colour, then bold.
std::string coloured(const std::string& text) { return "\x1b[39m\x1b[1m" + text + "\x1b[22m\x1b[39m\x1b[0m"; }
// The same without colours.
std::string bold(const std::string& text) { return "\x1b[1m" + text + "\x1b[22m\x1b[0m"; }

// Each subtitle shown, then cleared: the cursor goes up over its lines.
std::string shownAndCleared(std::string (*text)(const std::string&)) {
  return kRange1 + text(kText1) + "\n\n\x1b[4A\x1b[J" + kRange2 + text(kText2) + "\n\n\x1b[3A\x1b[J" + kRange3 +
         text(kText3) + "\n\n\x1b[3A\x1b[J";
}

TEST(SubhostTerminal, PlayClearsEachSubtitleAndColoursAsAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> environment;
    std::string (*text)(const std::string&);
  };
  // Without colours, bold stays.
  const Case cases[] = {
      {"colours by default", {}, {}, coloured},
      {"--color=auto", {"--color", "auto"}, {}, coloured},
      {"NO_COLOR", {}, {"NO_COLOR=1"}, bold},
      {"an empty NO_COLOR counts as unset", {}, {"NO_COLOR="}, coloured},
      {"--color=never", {"--color=never"}, {}, bold},
      {"--color=always over NO_COLOR", {"--color=always"}, {"NO_COLOR=1"}, coloured},
      {"no TERM at all", {}, {"TERM"}, coloured},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"play", "--speed", "1000000"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("examples/basic.sub");
    const TerminalRun run = runOnTerminal(arguments, c.environment);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(withoutStatusLines(run.out), shownAndCleared(c.text));
    // The clock is shown while waiting, and the last status line is erased.
    EXPECT_TRUE(showsStatusClock(run.out));
    EXPECT_EQ(run.out.substr(run.out.size() - 4), "\r\x1b[K");
  }
}

// On a narrow terminal the lines are broken to its width, and every row
// drawn is cleared again: the screen ends as it began.
TEST(SubhostTerminal, PlayOnANarrowTerminalClearsEveryRowItDrew) {
  testing::TempFolder folder;
  const std::string file =
      folder
          .write("long.sub",
                 "00:00:01.00,00:00:03.00\n"
                 "<i>A subtitle line much longer than the twenty columns of this terminal</i>[br]and a second\n"
                 "00:00:02.00,00:00:05.00\n"
                 "Averyveryverylongwordthatnothingbreaks\n")
          .string();
  const TerminalRun run = runOnTerminal({"play", "--speed", "1000000", file}, {}, 20);
  EXPECT_EQ(run.status, 0) << run.out;
  // What the screen shows once a subtitle is drawn: its lines broken at
  // spaces, a word longer than a row within itself.
  const auto shownUpTo = [&run](std::string_view last) {
    const std::size_t at = run.out.find(last);
    ScreenModel screen(20);
    if (at != std::string::npos) screen.write(run.out.substr(0, at + last.size()));
    return screen.rows();
  };
  EXPECT_EQ(shownUpTo("and a second"),
            (std::vector<std::string>{"00:00:01.000 -->", "00:00:03.000", "A subtitle line much", "longer than the",
                                      "twenty columns of", "this terminal", "and a second"}));
  EXPECT_EQ(shownUpTo("breaks"), (std::vector<std::string>{"00:00:02.000 -->", "00:00:05.000", "Averyveryverylongwor",
                                                           "dthatnothingbreaks"}));
  ScreenModel after(20);
  after.write(run.out);
  EXPECT_TRUE(after.blank()) << ::testing::PrintToString(after.rows());
}

// A dumb terminal moves no cursor and shows no colour: each subtitle once,
// as text, unless colours are asked for by name.
TEST(SubhostTerminal, ADumbTerminalGetsPlainText) {
  const TerminalRun plain = runOnTerminal({"play", "--speed", "1000000", "examples/basic.sub"}, {"TERM=dumb"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, kRange1 + kText1 + "\n\n" + kRange2 + kText2 + "\n\n" + kRange3 + kText3 + "\n\n");

  const TerminalRun always =
      runOnTerminal({"play", "--color=always", "--speed", "1000000", "examples/basic.sub"}, {"TERM=dumb"});
  EXPECT_EQ(always.status, 0);
  EXPECT_EQ(always.out, kRange1 + coloured(kText1) + "\n\n" + kRange2 + coloured(kText2) + "\n\n" + kRange3 +
                            coloured(kText3) + "\n\n");
}

}  // namespace
}  // namespace Kelvo
