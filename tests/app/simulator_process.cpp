/*
 * Runs the simulator binary on a port the system picks, reads the first line it prints to learn
 * the address it listens on and builds the endpoint from it; the destructor asks the process to
 * end and kills it only after a bounded wait.
 */
#include "simulator_process.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "service/service.h"

namespace vostrel {
namespace {

constexpr int kStartLimitMs = 30000;
constexpr int kStopLimitMs = 10000;
constexpr char kListening[] = "listening on ";

}  // namespace

SimulatorProcess::SimulatorProcess(const QStringList& fault_options) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Port 0 leaves the choice of a free port to the system; the chosen address comes back in the
  // greeting line.
  process_.start(QStringLiteral(VOSTREL_NUMBER_SERVICE_BINARY),
                 QStringList{"--port", "0", "--log", log_path()} + fault_options);
  QByteArray line;
  // Each wait lasts up to 30 s; a process that ends or stays silent leaves the loop with a partial
  // or empty line, which the check below rejects.
  while (!line.endsWith('\n') && process_.waitForReadyRead(kStartLimitMs)) {
    line += process_.readLine();
  }
  if (!line.startsWith(kListening)) {
    ADD_FAILURE() << "the simulator did not start: " << line.toStdString();
    throw std::runtime_error("no simulator");
  }
  const QByteArray address = line.mid(sizeof kListening - 1).trimmed();
  endpoint_ = ConcatText("http://", address.toStdString(), kServicePath);
}

SimulatorProcess::~SimulatorProcess() {
  process_.terminate();
  if (!process_.waitForFinished(kStopLimitMs)) {
    ADD_FAILURE() << "the simulator did not stop on SIGTERM";
    process_.kill();
    process_.waitForFinished(kStopLimitMs);
  }
}

QString SimulatorProcess::log_path() const { return directory_.filePath("requests.jsonl"); }

}  // namespace vostrel
