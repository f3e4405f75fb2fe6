// Linked into every test program: the developer's own service host setting,
// proxy and session bus never reach a test, nor a program that a test starts.
// Tests that need a proxy or a bus set it themselves.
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
  // No test talks to the developer's desktop; those that need a session bus
  // start their own.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" VOSTREL_TEST_CONFIG_HOME "/no-session-bus", 1);
  return true;
}();

}  // namespace
