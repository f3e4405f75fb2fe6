// A program run as a child process with its standard output and error on
// pipes, read without blocking on either, every wait bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vostrel::test {

struct Finished {
  int exit_code = -1;  // -1 when it did not exit by itself
  int signal = 0;      // the signal that ended it, 0 when none did
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Where the child's outputs go besides the default pipes.
struct Streams {
  std::string stdout_file;       // non-empty: standard output goes to this file
  bool stderr_terminal = false;  // standard error on a pseudo-terminal
};

class ChildProcess {
 public:
  // SIGINT, SIGTERM and SIGPIPE are back to their defaults in the child and
  // nothing is blocked, whatever the test runner set.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const Streams& streams = {});
  ~ChildProcess();  // kills a child that still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of standard output, without its line end; nullopt when
  // the output ends or the limit passes first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
  // Whether standard error shows `text` before the limit passes.
  bool WaitForError(const std::string& text, std::chrono::milliseconds limit);
  void Signal(int signal);
  // True once the child has ended (it is reaped by Finish).
  bool Exited();
  // Reads both outputs to their end and reaps the child; after the limit it
  // is killed and the result says so. `out` is the whole standard output,
  // the lines ReadLine handed out included.
  Finished Finish(std::chrono::milliseconds limit);

 private:
  // Reads whatever is ready within `wait`; false when both pipes are closed.
  bool Pump(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::size_t out_read_ = 0;  // how much of out_ ReadLine has handed out
  std::string err_;
};

// Runs the program to its end.
Finished RunProgram(const std::string& program, const std::vector<std::string>& args,
                    const Streams& streams = {},
                    std::chrono::milliseconds limit = std::chrono::seconds(120));

}  // namespace vostrel::test
