// The number-service simulator (vostrel-number-service) as a child process on
// a free port of 127.0.0.1, with its request log in a directory of its own.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "textutil/text.h"

namespace vostrel {

class SimulatorProcess {
 public:
  // `fault_options`: the simulator's own options, e.g. {"--drop-rate", "0.5"}.
  // Fails the test (and throws) when the simulator does not come up.
  explicit SimulatorProcess(const QStringList& fault_options = {});
  ~SimulatorProcess();  // SIGTERM, then a bounded wait, then SIGKILL
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // "http://127.0.0.1:PORT/<service path>"
  const Text& endpoint() const { return endpoint_; }
  // One JSON line per finished request, written when the reply has ended.
  QString log_path() const;

 private:
  QTemporaryDir directory_;
  QProcess process_;
  Text endpoint_;
};

}  // namespace vostrel
