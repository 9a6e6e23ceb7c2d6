// Running a test's work in a child process of its own, so that a crash, a
// hang, a leak or an allocator the work replaces stays there; and the sweep
// of the tests that refuse each allocation of such a run in turn. POSIX only.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace Kelvo::testing {

// How a child ended and what it wrote.
struct ChildRun {
  int exitStatus = -1;  // -1: ended by a signal, or never started
  int signal = 0;
  std::string out;  // what it wrote to the descriptor it was given
  std::string err;  // its standard error
};

// Runs `work(int out)` in a forked child and waits for it. `out` is the write
// end of a pipe that the parent reads to its end; the child's standard error
// goes to the file `errFile`, so that no pipe can fill and stall it, and
// SIGALRM ends a child still running after two minutes. Requires: `work`
// ends the child itself (_exit or an exec).
template <typename Work>
ChildRun runInChild(const std::string& errFile, Work&& work) {
  ChildRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    if (std::freopen(errFile.c_str(), "w", stderr) == nullptr) _exit(127);
    alarm(120);  // a hang ends the run with SIGALRM
    work(out[1]);
    _exit(127);
  }
  close(out[1]);
  if (child < 0) {
    close(out[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  std::ifstream err(errFile, std::ios::binary);
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}

// The step between the allocations a sweep refuses past its first
// `wholeSweep`, each of which is refused: 1 when `allocations` allow every one
// within `mostRuns` runs, else the step that keeps the runs within it.
inline std::uint64_t sweepStride(std::uint64_t allocations, std::uint64_t wholeSweep, std::uint64_t mostRuns) {
  if (allocations <= mostRuns) return 1;
  return (allocations - wholeSweep) / (mostRuns - wholeSweep) + 1;
}

}  // namespace Kelvo::testing
