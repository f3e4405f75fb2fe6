/*
 * Starts the simulator with its request log in a temporary folder and reads that JSON-lines log
 * back into LoggedRequest records. ReadServiceLog keeps only complete lines and hands each to
 * ParseLine, which also parses the logged request body, itself a JSON text, for the function code
 * and the page's codes. PageQueries filters those records down to page queries in log order.
 */
#include "service_log.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vostrel {
namespace {

constexpr char kPageFunction[] = "queryKingCardNumber";

std::chrono::system_clock::time_point TimeOf(const QString& stamp) {
  const QDateTime time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
  // Milliseconds since the epoch of the logged stamp, read with its own offset.
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

LoggedRequest ParseLine(const QByteArray& line) {
  // A line that is not a JSON object gives empty objects, so every field keeps an empty or zero
  // value and page_query is false.
  const QJsonObject logged = QJsonDocument::fromJson(line).object();
  // The request body is itself JSON; the codes travel as strings, the page
  // index as a bare number.
  const QJsonObject body = QJsonDocument::fromJson(logged["body"].toString().toUtf8()).object();
  const QJsonObject content = body["requestContent"].toObject();
  LoggedRequest request;
  request.page_query = body["headerInfo"].toObject()["functionCode"].toString() == kPageFunction;
  // toInt gives 0 for a value that is not a number, so a page index sent as a string reads as page
  // 0.
  request.page = content["pageindex"].toInt();
  request.province = content["provincecode"].toString().toStdString();
  request.area = content["areacode"].toString().toStdString();
  request.body = logged["body"].toString().toStdString();
  request.connection = logged["connection"].toInt();
  request.fault = logged["fault"].toString().toStdString();
  request.ended = TimeOf(logged["time"].toString());
  return request;
}

}  // namespace

std::vector<LoggedRequest> ReadServiceLog(const QString& path) {
  QFile file(path);
  std::vector<LoggedRequest> requests;
  // A log not created yet reads as no requests.
  if (!file.open(QIODevice::ReadOnly)) return requests;
  const QByteArray content = file.readAll();
  // A line still being written has no line end yet.
  const QList<QByteArray> lines = content.left(content.lastIndexOf('\n') + 1).split('\n');
  for (const QByteArray& line : lines) {
    if (!line.isEmpty()) requests.push_back(ParseLine(line));
  }
  return requests;
}

std::vector<LoggedRequest> PageQueries(const std::vector<LoggedRequest>& requests) {
  std::vector<LoggedRequest> pages;
  for (const LoggedRequest& request : requests) {
    if (request.page_query) pages.push_back(request);
  }
  return pages;
}

bool BodyArrivedWhole(const LoggedRequest& request) {
  // The "fail" fault still sends the whole body with its error status; any other fault counts as a
  // reply that did not arrive whole.
  return request.fault.empty() || request.fault == "fail";
}

LoggedSimulator::LoggedSimulator(const QStringList& options)
    : process_([&] {
        // directory_ is declared before process_, so it exists when this asks for log_path(); the
        // caller's options follow the log option.
        std::vector<std::string> words{"--log", log_path().toStdString()};
        for (const QString& option : options) words.push_back(option.toStdString());
        return words;
      }()) {}

LoggedSimulator::~LoggedSimulator() {
  // Stop's result tells whether the process had to be killed.
  if (process_.Stop().killed) ADD_FAILURE() << "the simulator did not stop on SIGTERM";
}

QString LoggedSimulator::log_path() const { return directory_.filePath("requests.jsonl"); }

}  // namespace vostrel
