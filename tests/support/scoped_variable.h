// One environment variable set or cleared for a scope, for a test that reads
// the environment or passes it on to a program it starts.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace vostrel::test {

class ScopedVariable {
 public:
  // A null `value` clears the variable.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace vostrel::test
