/*
 * Forks a dbus-daemon child whose standard output is a pipe, reads the address it prints up to the
 * first newline, and exports it as DBUS_SESSION_BUS_ADDRESS; the destructor sends SIGTERM and
 * reaps the child. Any failure on the way ends the whole program with status 1.
 */
#include "private_session_bus.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace vostrel::test {
namespace {

[[noreturn]] void GiveUp(const char* why) {
  std::fprintf(stderr, "private session bus: %s\n", why);
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  int out[2];
  if (pipe(out) != 0) GiveUp("no pipe");
  const pid_t parent = getpid();
  daemon_ = fork();
  if (daemon_ < 0) GiveUp("no fork");
  if (daemon_ == 0) {
    // The daemon ends with the test program, even one that crashed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl ran; no death signal would ever come then, so the
    // child quits.
    if (getppid() != parent) _exit(1);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execlp("dbus-daemon", "dbus-daemon", "--config-file=" VOSTREL_PRIVATE_BUS_CONFIG,
           "--print-address", "--nofork", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // The daemon prints its address, one line, once it listens.
  char chunk[256];
  ssize_t got = 0;
  while (address_.find('\n') == std::string::npos &&
         (got = read(out[0], chunk, sizeof chunk)) > 0) {
    address_.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  const std::size_t end = address_.find('\n');
  // A failed exec exits 127 and closes the pipe, so reading ends with no newline and the program
  // gives up.
  if (end == std::string::npos || end == 0) GiveUp("dbus-daemon printed no address");
  address_.resize(end);
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  kill(daemon_, SIGTERM);
  waitpid(daemon_, nullptr, 0);
}

}  // namespace vostrel::test
