/*
 * Turns a finished page body into an httplib reply, either set whole or handed to a content
 * provider that misbehaves on purpose by stalling, dripping, cutting a chunked body or padding it
 * out. Each fault first records its name on the Connection through NoteFault. The stall and drip
 * providers wait through Connection::Idle, whose result decides whether the provider goes on.
 * DeliverPage picks the way from ServiceOptions::delivery, and DripBody applies the same drip to a
 * city reply that is already built.
 */
#include "page_delivery.h"

#include <algorithm>
#include <memory>

#include "fault_replies.h"
#include "service_answers.h"

namespace vostrel::sim {
namespace {

using std::chrono::milliseconds;

// Long enough to outlast any client timeout; a stop or a hang-up ends it early.
constexpr milliseconds kStallSpan{10 * 60 * 1000};
// The pause between bytes of a drip; the first byte goes out at once, so a 300-byte body takes
// about 299 seconds.
constexpr milliseconds kDripInterval{1000};
// Caps the bytes one oversize provider call builds, so the padding never has to exist as one
// string.
constexpr std::size_t kPiece = 64 * 1024;

// The provider never writes a byte; it idles for kStallSpan and then returns false, which ends the
// reply while Content-Length still promises `length` bytes.
void Stall(std::size_t length, httplib::Response& response, Connection& connection) {
  connection.NoteFault("stall");
  response.set_content_provider(length, kJsonType,
                                [&connection](size_t, size_t, httplib::DataSink&) {
                                  connection.Idle(kStallSpan);
                                  return false;
                                });
}

// The first half goes out as one chunk; then the connection closes without
// the last chunk.
void CutChunked(std::string body, httplib::Response& response, Connection& connection) {
  connection.NoteFault("cut-chunked");
  response.set_chunked_content_provider(
      kJsonType, [body = std::move(body)](size_t offset, httplib::DataSink& sink) {
        // Only the call at offset 0 writes, and it writes half the body (101 bytes give 50). The
        // next call has offset 50, returns false and aborts the reply before the terminating
        // chunk.
        return offset == 0 && sink.write(body.data(), body.size() / 2);
      });
}

void Drip(std::string body, httplib::Response& response, Connection& connection) {
  connection.NoteFault("drip");
  const std::size_t length = body.size();  // before the body moves into the provider
  // Each call writes the one byte at `offset`. Every call after the first waits kDripInterval
  // first, and a false from Idle ends the reply.
  response.set_content_provider(
      length, kJsonType,
      [body = std::move(body), &connection](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0 && !connection.Idle(kDripInterval)) return false;
        return sink.write(body.data() + offset, 1);
      });
}

// Streams kOversizeBytes: the reply's head, padding, the reply's tail.
void Oversize(const std::string& body, httplib::Response& response, Connection& connection) {
  connection.NoteFault("oversize");
  // The shared pointer keeps the head and tail alive for the provider after `body`, which is a
  // reference, is gone, and copies of the lambda do not copy the parts.
  auto frame = std::make_shared<const OversizeFrame>(OversizeParts(body));
  // Bytes [0, head) come from the head, [head, padding_end) are 'x', and [padding_end,
  // kOversizeBytes) come from the tail.
  const std::size_t padding_end = kOversizeBytes - frame->tail.size();
  response.set_content_provider(
      kOversizeBytes, kJsonType,
      [frame, padding_end](size_t offset, size_t length, httplib::DataSink& sink) {
        const std::size_t end = offset + std::min(length, kPiece);
        std::string piece;
        // std::string::append clamps the count to what remains of its source, so each round stops
        // at the segment's edge and the next round starts the following segment. With a 10-byte
        // head, offset 4 and end 20, the first round takes head[4,10) and the second takes 10
        // bytes of padding.
        for (std::size_t at = offset; at < end; at = offset + piece.size()) {
          if (at < frame->head.size()) {
            piece.append(frame->head, at, end - at);
          } else if (at < padding_end) {
            piece.append(std::min(end, padding_end) - at, 'x');
          } else {
            piece.append(frame->tail, at - padding_end, end - at);
          }
        }
        return sink.write(piece.data(), piece.size());
      });
}

}  // namespace

void DeliverPage(std::string body, const ServiceOptions& options, httplib::Response& response,
                 Connection& connection) {
  switch (options.delivery) {
    case PageDelivery::stall:
      return Stall(body.size(), response, connection);
    case PageDelivery::cut_chunked:
      return CutChunked(std::move(body), response, connection);
    case PageDelivery::drip:
      return Drip(std::move(body), response, connection);
    case PageDelivery::oversize:
      return Oversize(body, response, connection);
    case PageDelivery::whole:
      return response.set_content(body, kJsonType);
  }
}

// The body is moved out and cleared so httplib sends only the provider's bytes; a moved-from
// string is valid but its content is unspecified.
void DripBody(httplib::Response& response, Connection& connection) {
  std::string body = std::move(response.body);
  response.body.clear();
  // The provider names the type again.
  response.headers.erase("Content-Type");
  Drip(std::move(body), response, connection);
}

}  // namespace vostrel::sim
