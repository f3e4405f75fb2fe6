// The simulator with its request log, and the log read back: which pages
// were asked for, with which codes, and whether their replies went out whole.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <vector>

#include "number-service/simulator_launch.h"

namespace vostrel {

// The simulator with `options`, its log in a folder of its own. A simulator
// that does not end on SIGTERM fails the test.
class LoggedSimulator {
 public:
  explicit LoggedSimulator(const QStringList& options = {});
  ~LoggedSimulator();

  // "http://127.0.0.1:PORT/<service path>"
  const std::string& endpoint() const { return process_.endpoint(); }
  // One JSON line per finished request, written when the reply has ended.
  QString log_path() const;

 private:
  QTemporaryDir directory_;
  sim::SimulatorProcess process_;
};

struct LoggedRequest {
  bool page_query = false;  // queryKingCardNumber; false: a city lookup
  int page = 0;             // pageindex of a page query
  std::string province;     // provincecode as sent
  std::string area;         // areacode as sent
  std::string body;         // the request body as sent
  int connection = 0;       // the simulator's number of the connection it came on
  std::string fault;        // empty when the reply went out as the service makes it
  std::chrono::system_clock::time_point ended;  // when the server was done with it
};

// Every complete line of the log, in the order the exchanges ended.
std::vector<LoggedRequest> ReadServiceLog(const QString& path);

// The page queries among them, in the same order.
std::vector<LoggedRequest> PageQueries(const std::vector<LoggedRequest>& requests);

// Whether the client was sent the whole reply body: a reply without fault,
// or an error status whose body still holds the numbers.
bool BodyArrivedWhole(const LoggedRequest& request);

}  // namespace vostrel
