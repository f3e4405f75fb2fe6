/*
 * Runs a program as a child with standard input on /dev/null and standard output and error on
 * pipes, or on a file and a pseudo-terminal when Streams asks for them. Every read goes through
 * Pump, which polls both descriptors for a bounded time and appends what arrives to out_ and err_.
 * A descriptor becomes -1 once it reports end or error, and Pump returns false when both are -1.
 * ReadLine hands out lines without removing them from out_, so Finish still returns the whole
 * output. Finish reaps the child, and the destructor kills and reaps a child that Finish did not.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "number-service/clean_spawn.h"

// Passed to posix_spawn, so the child inherits this process's environment.
extern char** environ;

namespace vostrel::test {
namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal's reading end reports EIO, not end of file, once the
// child has gone.
void ReadInto(int& fd, std::string& buffer) {
  char chunk[4096];
  const ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) {
    buffer.append(chunk, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    close(fd);
    fd = -1;
  }
}

// A pseudo-terminal: the end this process reads, and the path of the end
// that the child opens.
std::pair<int, std::string> OpenTerminal() {
  // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and O_CLOEXEC
  // keeps the master end out of the child.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // The path is copied into the string at once, because ptsname may reuse its buffer.
  return {master, ptsname(master)};
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Streams& streams) {
  int out[2];
  int err[2];
  // With O_CLOEXEC the child keeps only the duplicated ends, so the parent's read ends see end of
  // file once the child closes its outputs.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  std::string terminal;
  if (streams.stderr_terminal) {
    close(err[0]);
    close(err[1]);
    std::tie(err[0], terminal) = OpenTerminal();
    // There is no write end for the parent to close; the child opens the terminal by its path
    // instead.
    err[1] = -1;
  }
  std::vector<std::string> words = args;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  // The argv pointers point into words, which must outlive the posix_spawn call.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (streams.stdout_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    // The child creates or truncates the file itself, with mode 0600.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, streams.stdout_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (terminal.empty()) {
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminal.c_str(), O_RDWR | O_NOCTTY,
                                     0);
  }
  const sim::CleanSpawnAttributes attributes;
  const int spawned =
      posix_spawn(&pid_, program.c_str(), &actions, attributes.get(), argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends, or the read ends would never reach end of file.
  close(out[1]);
  if (err[1] >= 0) close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

bool ChildProcess::Pump(std::chrono::milliseconds wait) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (out_fd_ < 0 && err_fd_ < 0) return false;
  // A timeout or a poll error still returns true, so callers loop until their own deadlines.
  if (poll(fds, 2, static_cast<int>(wait.count())) > 0) {
    if (fds[0].revents != 0) ReadInto(out_fd_, out_);
    if (fds[1].revents != 0) ReadInto(err_fd_, err_);
  }
  return true;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (const auto end = out_.find('\n', out_read_); end != std::string::npos) {
      std::string line = out_.substr(out_read_, end - out_read_);
      out_read_ = end + 1;
      return line;
    }
    // ceil keeps a remainder below one millisecond from rounding to zero: with 0.4 ms left, the
    // poll still waits 1 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // A trailing line with no line end is never returned here; only Finish's out shows it.
    if (left.count() <= 0 || out_fd_ < 0 || !Pump(std::min(left, std::chrono::milliseconds(100)))) {
      return std::nullopt;
    }
  }
}

bool ChildProcess::WaitForError(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // The whole of err_ is searched each time, so text split across reads is still found.
  while (err_.find(text) == std::string::npos) {
    if (Clock::now() > deadline || !Pump(std::chrono::milliseconds(100))) return false;
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

bool ChildProcess::Exited() {
  if (pid_ <= 0) return true;
  // Zeroed so that si_pid stays 0 when WNOHANG finds the child still running.
  siginfo_t info{};
  // WNOWAIT leaves the child to be reaped by Finish.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0;
}

Finished ChildProcess::Finish(std::chrono::milliseconds limit) {
  Finished finished;
  const auto deadline = Clock::now() + limit;
  // The deadline is checked only after each poll, so the wait can exceed the limit by up to 100
  // ms.
  while (Pump(std::chrono::milliseconds(100))) {
    if (Clock::now() > deadline) {
      finished.timed_out = true;
      kill(pid_, SIGKILL);
      break;
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A killed child leaves exit_code at -1 and puts its signal in signal.
  if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
  finished.out = out_;
  finished.err = err_;
  return finished;
}

Finished RunProgram(const std::string& program, const std::vector<std::string>& args,
                    const Streams& streams, std::chrono::milliseconds limit) {
  // The temporary's destructor finds pid_ at -1 and only closes its descriptors.
  return ChildProcess(program, args, streams).Finish(limit);
}

}  // namespace vostrel::test
