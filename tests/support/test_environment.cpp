// Linked into every test program: the developer's own service host setting
// and proxy never reach a test, nor a program that a test starts. Tests that
// need a proxy set it themselves.
#include <stdlib.h>

#include <initializer_list>

namespace {

[[maybe_unused]] const bool kCleared = [] {
  unsetenv("VOSTREL_SERVICE_HOST");
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
  setenv("XDG_CONFIG_HOME", VOSTREL_TEST_CONFIG_HOME, 1);
  return true;
}();

}  // namespace
