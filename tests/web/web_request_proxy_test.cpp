// The environment's proxy, through a real tinyproxy on 127.0.0.1: taken when
// no proxy is named, with the credentials of its URL for the proxy alone,
// bypassed for the hosts of no_proxy, and a refusal ends the exchange.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "loopback_port.h"
#include "raw_server.h"
#include "wait_for.h"
#include "web/web_request.h"

extern char** environ;

namespace vostrel {
namespace {

using test::RawConnection;
using test::RawServer;
using test::RequestHead;
using test::UnusedLoopbackPort;

bool Accepts(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

// tinyproxy in the foreground on a free port of 127.0.0.1, taking only the
// one user, and marking what it forwards with an X-Through header.
class TinyProxy {
 public:
  TinyProxy(const std::string& user, const std::string& password) : port_(UnusedLoopbackPort()) {
    char pattern[] = "/tmp/vostrel-tinyproxy-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    const std::string config = (folder_ / "tinyproxy.conf").string();
    std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\n"
                          << "LogLevel Error\nMaxClients 10\nAllow 127.0.0.1\n"
                          << "BasicAuth " << user << " " << password << "\n"
                          << "AddHeader \"X-Through\" \"tinyproxy\"\n";
    const std::string log = (folder_ / "tinyproxy.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {"tinyproxy", "-d", "-c", config.c_str(), nullptr};
    const int failed = posix_spawnp(&pid_, "tinyproxy", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start tinyproxy");
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
    if (!test::WaitFor([this] { return Accepts(port_); }, std::chrono::seconds(10), pause)) {
      throw std::runtime_error("no tinyproxy");
    }
  }
  ~TinyProxy() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(folder_);
  }
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  int port() const { return port_; }

 private:
  int port_;
  pid_t pid_ = 0;
  std::filesystem::path folder_;
};

constexpr char kThrough[] = "\r\nX-Through: tinyproxy\r\n";

void Echo(RawConnection& connection) {
  const std::string& request = connection.request();
  const std::string body = request.substr(RequestHead(request).size() + 2);
  connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                  body);
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct Reply {
  Text body;
  int status = -1;
};

// Each call on a thread of its own, so on a connection of its own: tinyproxy
// closes its connection to the client after each reply without saying so,
// and calls that follow at once, without the scan's pause between pages,
// could meet that close, which fails the call rather than send it twice.
Reply Post(const Text& url, const Text& body, const Text& proxy = {}) {
  Reply reply;
  WebRequestOptions options;
  options.method = kMethodPost;
  options.body_text = body;
  options.status = &reply.status;
  options.proxy = proxy;
  std::thread([&] { reply.body = ToText(WebRequest(url, options)); }).join();
  return reply;
}

// Every case starts from an environment without proxy settings and leaves
// the one it found.
class ProxyEnvironmentTest : public testing::Test {
 protected:
  static constexpr const char* kVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                               "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                                               "no_proxy",    "NO_PROXY"};
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i].has_value()) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
  }
  static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  static std::string ProxyUrl(const std::string& credentials, int port) {
    return "http://" + credentials + "@127.0.0.1:" + std::to_string(port);
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

class ProxyVariableTest : public ProxyEnvironmentTest,
                          public testing::WithParamInterface<const char*> {};

// The password's "." travels escaped in the URL and decoded to the proxy.
TEST_P(ProxyVariableTest, CarriesEveryRequestWithItsCredentials) {
  TinyProxy proxy("user", "p.ss");
  RawServer service(Echo);
  Set(GetParam(), ProxyUrl("user:p%2Ess", proxy.port()));
  for (const Text body : {"page 1", "page 2", "page 3"}) {
    const Reply reply = Post(service.Url("/q"), body);
    EXPECT_EQ(reply.body, body);
    EXPECT_EQ(reply.status, 200);
  }
  const std::vector<std::string> requests = service.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const std::string& request : requests) {
    EXPECT_NE(RequestHead(request).find(kThrough), std::string::npos) << request;
    EXPECT_EQ(Lowered(request).find("proxy-authorization"), std::string::npos) << request;
  }
}

INSTANTIATE_TEST_SUITE_P(Variables, ProxyVariableTest,
                         testing::Values("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST_F(ProxyEnvironmentTest, WrongPasswordIsRefusedAndNothingReachesTheService) {
  TinyProxy proxy("user", "right");
  RawServer service(Echo);
  Set("http_proxy", ProxyUrl("user:wrong", proxy.port()));
  // tinyproxy answers a POST's refusal and resets the connection before the
  // client has read it: no status, or the refusal's.
  for (const Text body : {"page 1", "page 2"}) {
    const int status = Post(service.Url("/q"), body).status;
    EXPECT_TRUE(status == 0 || status == 401 || status == 407) << status;
  }
  EXPECT_TRUE(service.Requests().empty());
}

// A refusal that offers other schemes is the exchange's end: the proxy
// sees the one request.
TEST_F(ProxyEnvironmentTest, RefusalIsNotRetried) {
  RawServer proxy([](RawConnection& connection) {
    connection.Send(
        "HTTP/1.1 407 Proxy Authentication Required\r\n"
        "Proxy-Authenticate: Digest realm=\"p\", nonce=\"1\"\r\n"
        "Proxy-Authenticate: NTLM\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
        "Content-Length: 2\r\n\r\nno");
  });
  Set("http_proxy", ProxyUrl("user:pw", proxy.port()));
  const Reply reply = Post("http://origin.invalid/q", "page 1");
  EXPECT_EQ(reply.status, 407);
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_NE(
      RequestHead(proxy.Requests()[0]).find("\r\nProxy-Authorization: Basic dXNlcjpwdw==\r\n"),
      std::string::npos);
}

TEST_F(ProxyEnvironmentTest, UnreachableProxyFailsTheExchange) {
  RawServer service(Echo);
  Set("http_proxy", ProxyUrl("user:pw", UnusedLoopbackPort()));
  const Reply reply = Post(service.Url("/q"), "page 1");
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.body, "");
  EXPECT_TRUE(service.Requests().empty());
}

struct NoProxyCase {
  const char* name;
  friend void PrintTo(const NoProxyCase& c, std::ostream* os) { *os << c.name; }
  const char* variable;
  const char* value;
  bool bypassed;
};

class NoProxyTest : public ProxyEnvironmentTest, public testing::WithParamInterface<NoProxyCase> {};

// Bypassed, the request is the one a direct exchange sends, byte for byte.
TEST_P(NoProxyTest, MatchingHostGoesDirect) {
  const NoProxyCase& c = GetParam();
  TinyProxy proxy("user", "pw");
  RawServer service(Echo);
  Set("http_proxy", ProxyUrl("user:pw", proxy.port()));
  Set(c.variable, c.value);
  const Text url = service.Url("/q");
  EXPECT_EQ(Post(url, "page 1").body, "page 1");
  ASSERT_EQ(service.Requests().size(), 1u);
  const std::string head = RequestHead(service.Requests()[0]);
  if (c.bypassed) {
    EXPECT_EQ(head, "POST /q HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(service.port()) +
                        "\r\nAccept: */*\r\nReferer: " + url +
                        "\r\nAccept-Language: zh-cn\r\n"
                        "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\n"
                        "Content-Length: 6\r\n");
  } else {
    EXPECT_NE(head.find(kThrough), std::string::npos) << head;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoProxyTest,
                         testing::Values(NoProxyCase{.name = "LowerCase",
                                                     .variable = "no_proxy",
                                                     .value = "127.0.0.1",
                                                     .bypassed = true},
                                         NoProxyCase{.name = "UpperCaseInList",
                                                     .variable = "NO_PROXY",
                                                     .value = "example.invalid, 127.0.0.1",
                                                     .bypassed = true},
                                         NoProxyCase{.name = "OtherHostOnly",
                                                     .variable = "no_proxy",
                                                     .value = "example.invalid",
                                                     .bypassed = false}),
                         test::CaseName());

// The named proxy serves the request although the environment names another
// and exempts the host.
TEST_F(ProxyEnvironmentTest, NamedProxyWins) {
  RawServer named([](RawConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nnamed");
  });
  RawServer service(Echo);
  Set("http_proxy", ProxyUrl("user:pw", UnusedLoopbackPort()));
  Set("no_proxy", "127.0.0.1");
  const Text url = service.Url("/q");
  EXPECT_EQ(Post(url, "page 1", "127.0.0.1:" + std::to_string(named.port())).body, "named");
  ASSERT_EQ(named.Requests().size(), 1u);
  EXPECT_TRUE(named.Requests()[0].starts_with("POST " + url + " HTTP/1.1\r\n"));
  EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
}  // namespace vostrel
