// The vostrel-number-service program itself: start-up line, serving, signals
// and command-line errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "number-service/inventory.h"
#include "raw_http.h"
#include "service_fixture.h"

extern char** environ;

namespace vostrel::sim {
namespace {

using std::chrono::milliseconds;

// The program running with its stdout on a pipe.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), VOSTREL_NUMBER_SERVICE_BINARY);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    stdout_ = fdopen(out[0], "r");
  }

  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fclose(stdout_);
  }

  std::string ReadLine() {
    char line[256] = {};
    return fgets(line, sizeof line, stdout_) != nullptr ? line : "";
  }

  // The exit status, or -1 when it ended by a signal.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Signal(int signal) { kill(pid_, signal); }

 private:
  pid_t pid_ = 0;
  FILE* stdout_ = nullptr;
};

int PortFromLine(const std::string& line) {
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.rfind(prefix, 0) != 0 || line.back() != '\n') return 0;
  return std::stoi(line.substr(prefix.size()));
}

TEST(ServiceProgram, AnnouncesItsPortServesAndEndsCleanlyOnEitherSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    Program program({"--port", "0"});
    const int port = PortFromLine(program.ReadLine());
    ASSERT_GT(port, 0);
    const auto reply =
        test::RawExchange(port, test::PostRequest(test::CityBody("600103")), milliseconds(5000));
    EXPECT_EQ(test::BodyOf(reply.bytes), CityReply("600103"));
    program.Signal(signal);
    EXPECT_EQ(program.Wait(), 0);
  }
}

TEST(ServiceProgram, RefusesAPortThatIsTaken) {
  test::RunningService taken;
  Program program({"--port", std::to_string(taken.port())});
  EXPECT_EQ(program.ReadLine(), "");
  EXPECT_EQ(program.Wait(), 1);
}

TEST(ServiceProgram, RejectsABadCommandLine) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--fail-rate", "1.5"},
        {"--what"},
        {"--port", "0", "--host", "0.0.0.0"},
        {"--port", "0", "--host", "localhost"},
        {"--stall", "--drip"},
        {"--port", "0", "--log", "/nonexistent-dir/x.log"}}) {
    Program program(args);
    EXPECT_EQ(program.ReadLine(), "");
    EXPECT_NE(program.Wait(), 0) << args.front();
  }
}

}  // namespace
}  // namespace vostrel::sim
