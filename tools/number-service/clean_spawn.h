// posix_spawn attributes under which a child starts with SIGINT, SIGTERM and
// SIGPIPE at their defaults and no signal blocked, whatever its parent (a
// test runner, a benchmark) has set for itself.
#pragma once

#include <signal.h>
#include <spawn.h>

namespace vostrel::sim {

class CleanSpawnAttributes {
 public:
  CleanSpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~CleanSpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  CleanSpawnAttributes(const CleanSpawnAttributes&) = delete;
  CleanSpawnAttributes& operator=(const CleanSpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace vostrel::sim
