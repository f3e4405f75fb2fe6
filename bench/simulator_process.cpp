/*
 * Forks and execs the simulator with "--port 0" and any extra arguments, its stdout piped back to
 * the parent. The parent reads the announced port from the first line to build the endpoint, and
 * the destructor stops and reaps the child. An empty endpoint means the pipe, the exec or the
 * announcement failed.
 */
#include "simulator_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "service/service.h"

namespace vostrel::bench {

SimulatorProcess::SimulatorProcess(const std::string& program,
                                   const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--port"),
                            const_cast<char*>("0")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; the parent then reads end of file and leaves the endpoint
    // empty.
    _exit(127);
  }
  close(out[1]);
  // The simulator announces "listening on 127.0.0.1:PORT" on its first line.
  FILE* announced = fdopen(out[0], "r");
  int port = 0;
  if (announced != nullptr && fscanf(announced, "listening on 127.0.0.1:%d", &port) == 1) {
    endpoint_ = "http://127.0.0.1:" + std::to_string(port) + kServicePath;
  }
  if (announced != nullptr) fclose(announced);
}

SimulatorProcess::~SimulatorProcess() {
  // pid_ stays -1 when pipe failed, so there is no child to signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace vostrel::bench
