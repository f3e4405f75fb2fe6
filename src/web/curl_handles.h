// The libcurl handles behind a request object. Private to src/web: nothing
// outside this module sees libcurl's types.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace vostrel {

struct CurlEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

struct CurlHandles {
  // Declared before `easy`, so the easy handle is cleaned up first.
  std::unique_ptr<CURLM, CurlMultiDeleter> driver;  // runs the transfers, keeps the connections
  std::unique_ptr<CURL, CurlEasyDeleter> easy;
};

}  // namespace vostrel
