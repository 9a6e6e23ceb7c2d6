// Programs that read subhost's outputs as a user's player or browser does
// (ffmpeg, Chromium): finding them and running them with a time limit.
// POSIX only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Kelvo::testing {

// Why a reader test is skipped.
constexpr const char* kNoFfmpeg = "ffmpeg is not installed (the Debian package ffmpeg; tools/install-packages ci)";
constexpr const char* kNoChromium =
    "chromium is not installed (the Debian package chromium; tools/install-packages ci)";

// The program called `name` on PATH, or nothing.
inline std::optional<std::filesystem::path> findOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / name;
    if (!candidate.parent_path().empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
  }
  return std::nullopt;
}

struct ProgramRun {
  int status = -1;        // the exit status; -1 when it did not exit by itself
  bool timedOut = false;  // it ran past its limit and was killed
  std::string out;
  std::string err;
};

namespace reader_detail {

inline std::string readAll(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  return bytes;
}

}  // namespace reader_detail

// Runs `arguments` (the program first, found on PATH) with standard input
// empty, and captures what it writes. A run past `limit` is killed; so are
// the processes it started (its process group) that outlive it.
inline ProgramRun runProgram(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
  ProgramRun run;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) {
    run.err = "cannot make a temporary file";
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
    return run;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (child > 0) {
    setpgid(child, child);  // as the child does, whichever comes first
    // The child is reaped only after its group is killed, so that the
    // group's id cannot have passed to other processes by then.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto ended = [child] {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    };
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.timedOut = !ended();
    kill(-child, SIGKILL);  // on time out, or what it started and left behind
    int status = 0;
    waitpid(child, &status, 0);
    if (!run.timedOut && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = reader_detail::readAll(out);
    run.err = reader_detail::readAll(err);
  } else {
    run.err = "cannot start a process";
  }
  std::fclose(out);
  std::fclose(err);
  return run;
}

}  // namespace Kelvo::testing
