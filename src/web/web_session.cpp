#include <curl/curl.h>

#include <mutex>

#include "web/curl_handles.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

// libcurl's global set-up must run once before the first handle, and is not
// safe to race from several threads.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlDriver NewCurlDriver() {
  CurlDriver driver(curl_multi_init());
  // A thread talks to one service at a time.
  if (driver != nullptr) curl_multi_setopt(driver.get(), CURLMOPT_MAXCONNECTS, 1L);
  return driver;
}

WebSession::WebSession() : handles_(std::make_unique<CurlHandles>()) {
  InitCurlOnce();
  handles_->driver = NewCurlDriver();
  handles_->easy.reset(curl_easy_init());
}

WebSession::~WebSession() = default;

bool WebSession::usable() const { return handles_->easy != nullptr && handles_->driver != nullptr; }

}  // namespace vostrel
