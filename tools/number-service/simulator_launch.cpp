#include "simulator_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "clean_spawn.h"
#include "number_service.h"

extern char** environ;

namespace vostrel::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Starts the program with its standard output on a pipe whose reading end
// goes to `out`.
pid_t Spawn(std::vector<std::string> words, int& out) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  const CleanSpawnAttributes attributes;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, attributes.get(), argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  out = pipe_ends[0];
  return pid;
}

// The first line on `fd`, without its line end; nullopt when the output
// ends or (`timed_out`) the limit passes before a whole line.
std::optional<std::string> FirstLine(int fd, std::chrono::milliseconds limit, bool& timed_out) {
  const auto deadline = Clock::now() + limit;
  std::string read_so_far;
  for (;;) {
    if (const std::size_t end = read_so_far.find('\n'); end != std::string::npos) {
      return read_so_far.substr(0, end);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{fd, POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      timed_out = polled == 0;
      return std::nullopt;
    }
    char chunk[256];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0 || (n < 0 && errno != EINTR)) return std::nullopt;
    if (n > 0) read_so_far.append(chunk, static_cast<std::size_t>(n));
  }
}

// Reaps the child, killing it once the limit has passed.
ProgramEnd Reap(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  ProgramEnd end;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      end.killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  return end;
}

}  // namespace

SimulatorNotStarted::SimulatorNotStarted(std::string printed_line, ProgramEnd program_end)
    : std::runtime_error("the simulator did not start" +
                         (printed_line.empty() ? "" : ": " + printed_line)),
      printed(std::move(printed_line)),
      end(program_end) {}

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& options, LaunchLimits limits)
    : limits_(limits) {
  std::vector<std::string> words{VOSTREL_NUMBER_SERVICE_BINARY, "--port", "0"};
  words.insert(words.end(), options.begin(), options.end());
  int out = -1;
  pid_ = Spawn(std::move(words), out);
  if (pid_ <= 0) {
    if (out >= 0) close(out);
    throw SimulatorNotStarted("", {});
  }
  bool timed_out = false;
  const std::optional<std::string> line = FirstLine(out, limits_.start, timed_out);
  // Nothing more comes on it; a later write fails quietly (SIGPIPE is ignored there).
  close(out);
  const std::optional<ReadyAddress> ready = line ? ParseReadyLine(*line) : std::nullopt;
  if (!ready) {
    // A program that printed nothing within the limit is hung: no grace then.
    const ProgramEnd end = Reap(pid_, timed_out ? std::chrono::milliseconds(0) : limits_.stop);
    pid_ = -1;
    throw SimulatorNotStarted(line.value_or(""), end);
  }
  ready_ = *ready;
  address_ = "http://" + ready_.host + ":" + std::to_string(ready_.port);
  endpoint_ = address_ + kServicePath;
}

SimulatorProcess::~SimulatorProcess() { Stop(); }

ProgramEnd SimulatorProcess::Stop(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
    end_ = Reap(pid_, limits_.stop);
    pid_ = -1;
  }
  return end_;
}

}  // namespace vostrel::sim
