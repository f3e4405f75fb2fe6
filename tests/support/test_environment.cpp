// Linked into every test program: the developer's own service host setting
// never reaches a test, nor a program that a test starts.
#include <stdlib.h>

namespace {

[[maybe_unused]] const bool kCleared = [] {
  unsetenv("VOSTREL_SERVICE_HOST");
  setenv("XDG_CONFIG_HOME", VOSTREL_TEST_CONFIG_HOME, 1);
  return true;
}();

}  // namespace
