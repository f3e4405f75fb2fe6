#include <curl/curl.h>

#include <mutex>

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

WebSession::WebSession() : handle_(nullptr), driver_(nullptr) {
  InitCurlOnce();
  handle_ = curl_easy_init();
  driver_ = curl_multi_init();
}

WebSession::~WebSession() {
  curl_easy_cleanup(static_cast<CURL*>(handle_));
  curl_multi_cleanup(static_cast<CURLM*>(driver_));
}

}  // namespace vostrel
