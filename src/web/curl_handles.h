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

using CurlDriver = std::unique_ptr<CURLM, CurlMultiDeleter>;

// Runs the transfers of one easy handle and keeps at most one idle
// connection for the next; null when libcurl cannot make one.
CurlDriver NewCurlDriver();

struct CurlHandles {
  // Declared before `easy`, so the easy handle is cleaned up first.
  CurlDriver driver;
  std::unique_ptr<CURL, CurlEasyDeleter> easy;
  // The socket of the connection that the last exchange left open.
  curl_socket_t idle_socket = CURL_SOCKET_BAD;
  // The socket of the connection opened last, kept or not.
  curl_socket_t socket = CURL_SOCKET_BAD;
};

}  // namespace vostrel
