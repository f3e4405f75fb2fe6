// The service host: which source wins, what counts as a host, and what a
// refused setting says.
#include "config/service_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "scoped_variable.h"
#include "service/service.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::ScopedVariable;

std::string Endpoint(const std::string& host) { return "http://" + host + ":9092" + kServicePath; }

// A configuration folder of its own per test.
class ConfigFileTest : public ::testing::Test {
 protected:
  // Each test gets a new, empty folder. A fatal failure here keeps the test body from running.
  void SetUp() override {
    // mkdtemp writes its unique suffix over the six X's in place, so the name has to be a writable
    // array and not a string literal.
    char name[] = "/tmp/vostrel-config-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  // remove_all also deletes a directory that a test made at the file's path.
  void TearDown() override { fs::remove_all(folder_); }

  // Every helper and test uses this path as the configuration file, whether or not it exists yet.
  fs::path File() const { return folder_ / "vostrel.conf"; }
  // The temporary stream truncates the file, so each call replaces the earlier content.
  void Write(const std::string& content) const { std::ofstream(File()) << content; }

  std::variant<Text, HostRefusal> Resolve(HostSources sources) const {
    sources.config_file = File();
    sources.build_default = "127.0.0.9";
    return ResolveServiceEndpoint(sources);
  }

  // Returns the refusal's message. If a host was taken instead, it records a non-fatal failure
  // naming the endpoint and returns "", so the caller's EXPECT_EQ fails too.
  std::string Refusal(HostSources sources) const {
    const auto resolved = Resolve(std::move(sources));
    if (const auto* refusal = std::get_if<HostRefusal>(&resolved)) return refusal->message;
    ADD_FAILURE() << "taken: " << std::get<Text>(resolved);
    return {};
  }

  fs::path folder_;
};

// The precedence is option, then environment, then file, then default. The file is opened only
// when neither of the first two is given, so a broken file cannot refuse those cases.
TEST_F(ConfigFileTest, TheFirstSourceGivenWins) {
  // A source left out of a designated initializer stays nullopt, which counts as not given.
  struct Case {
    const char* name;
    std::optional<std::string> option = {};
    std::optional<std::string> environment = {};
    std::optional<std::string> file = {};  // the file's content; nullopt: no file
    std::string host;
  };
  // Case three shows that a ';' line is skipped and spaces around '=' are trimmed. In "the key in
  // another section" neither the top-level key nor the one in [other] counts, so the default wins.
  const Case cases[] = {
      {.name = "option over all",
       .option = "option.example",
       .environment = "environment.example",
       .file = "[service]\nservice_host=file.example\n",
       .host = "option.example"},
      {.name = "environment over the file",
       .environment = "environment.example",
       .file = "[service]\nservice_host=file.example\n",
       .host = "environment.example"},
      {.name = "the file over the default",
       .file = "; mine\n[service]\nservice_host = file.example\n",
       .host = "file.example"},
      {.name = "no file", .host = "127.0.0.9"},
      {.name = "an empty file", .file = "", .host = "127.0.0.9"},
      {.name = "the key in another section",
       .file = "service_host=top.example\n[other]\nservice_host=other.example\n",
       .host = "127.0.0.9"},
      {.name = "a broken file is not read when the option is given",
       .option = "option.example",
       .file = "[service\nservice_host=file.example\n",
       .host = "option.example"},
      {.name = "nor when the environment is",
       .environment = "environment.example",
       .file = "garbage\n",
       .host = "environment.example"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's file so that a nullopt case really has none. fs::remove does
    // nothing if the file is absent.
    fs::remove(File());
    if (c.file) Write(*c.file);
    const auto resolved = Resolve({.option = c.option, .environment = c.environment});
    // A fatal check here prints the refusal and stops the case, before std::get on the wrong
    // alternative could throw.
    ASSERT_TRUE(std::holds_alternative<Text>(resolved))
        << c.name << ": " << std::get<HostRefusal>(resolved).message;
    EXPECT_EQ(std::get<Text>(resolved), Endpoint(c.host)) << c.name;
  }
}

// A bracketed IPv6 host is accepted from the file. Resolving leaves exactly one entry in the
// folder, and its bytes are unchanged.
TEST_F(ConfigFileTest, IsReadAndNeverWritten) {
  const std::string content = "[service]\nservice_host=[::1]\n";
  Write(content);
  EXPECT_EQ(std::get<Text>(Resolve({})), Endpoint("[::1]"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  std::ifstream file(File());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), content);
}

// A directory in the file's place exists but cannot be read, which gives "cannot be read". An
// unclosed section header, a bare word and a key with no '=' each give "is not a valid INI file".
TEST_F(ConfigFileTest, RefusesAFileThatCannotBeReadOrParsed) {
  fs::create_directory(File());
  EXPECT_EQ(Refusal({}), "configuration file " + File().string() + " cannot be read");
  // Removes the directory so that Write can create a regular file at that path.
  fs::remove(File());
  for (const char* content :
       {"[service\nservice_host=file.example\n", "garbage\n", "[service]\nservice_host\n"}) {
    Write(content);
    EXPECT_EQ(Refusal({}), "configuration file " + File().string() + " is not a valid INI file")
        << content;
  }
}

// A message quotes the value and names its source: --service-host, VOSTREL_SERVICE_HOST, or
// service_host in [service] of the file's path. An empty environment value is refused, not
// skipped. Control bytes are escaped, as \n and \t or as two hex digits, e.g. 0x01 becomes \x01.
TEST_F(ConfigFileTest, ARefusalNamesTheValueAndItsSource) {
  const std::string rest =
      " is not a host name, an IPv4 address or an IPv6 address in brackets (scheme, port 9092 "
      "and path are fixed)";
  EXPECT_EQ(Refusal({.option = "http://h.example"}),
            "service host \"http://h.example\" from --service-host" + rest);
  EXPECT_EQ(Refusal({.environment = "h.example:9092"}),
            "service host \"h.example:9092\" from VOSTREL_SERVICE_HOST" + rest);
  EXPECT_EQ(Refusal({.environment = ""}), "service host \"\" from VOSTREL_SERVICE_HOST" + rest);
  EXPECT_EQ(Refusal({.option = "h.example\n"}),
            "service host \"h.example\\n\" from --service-host" + rest);
  EXPECT_EQ(Refusal({.option = "h\t\x01\x7f"}),
            "service host \"h\\t\\x01\\x7f\" from --service-host" + rest);
  Write("[service]\nservice_host=a.example,b.example\n");
  EXPECT_EQ(Refusal({}), "service host \"a.example,b.example\" from service_host in [service] of " +
                             File().string() + rest);
  // The surrounding double quotes are stripped before the check, so the message shows
  // h.example/path without them.
  Write("[service]\nservice_host=\"h.example/path\"\n");
  EXPECT_EQ(Refusal({}), "service host \"h.example/path\" from service_host in [service] of " +
                             File().string() + rest);
}

// A label is at most 63 characters and a name at most 253 in total. Each label is ASCII letters,
// digits or inner hyphens. An IPv6 address must be in brackets with no zone or port, and an IPv4
// address must not be bracketed.
TEST(ServiceHostTest, TakesOnlyAHostNameOrAnAddress) {
  const std::string label63(63, 'a');
  // 63 * 3 + 61 characters plus 3 dots gives exactly 253. Appending "b" makes 254, which is
  // refused.
  const std::string name253 = label63 + '.' + label63 + '.' + label63 + '.' + std::string(61, 'b');
  struct Case {
    std::string host;
    bool taken;
  };
  const Case cases[] = {
      {"localhost", true},
      {"numbers.example.net", true},
      {"xn--fiqs8s.example", true},
      {"a-b.c0", true},
      {"127.0.0.2", true},
      {"[::1]", true},
      {"[2001:db8::7]", true},
      {"[::ffff:127.0.0.1]", true},
      {label63 + ".example", true},
      {name253, true},
      {name253 + "b", false},
      {label63 + "a.example", false},
      {"", false},
      {"http://numbers.example.net", false},
      {"numbers.example.net:9092", false},
      {"numbers.example.net/wapclient", false},
      {"numbers example.net", false},
      {" numbers.example.net", false},
      {"numbers.example.net\n", false},
      {"numbers.example.net\t", false},
      {"user@numbers.example.net", false},
      {"a_b.example", false},
      {"-a.example", false},
      {"a-.example", false},
      {"a..example", false},
      {".example", false},
      {"example.", false},
      {"数字.example", false},
      {"1.2.3", false},
      {"123", false},
      {"256.0.0.1", false},
      {"127.0.0.01", false},
      {"a.1", false},
      {"::1", false},
      {"[::1", false},
      {"[127.0.0.1]", false},
      {"[fe80::1%eth0]", false},
      {"[::1]:9092", false},
      {"[]", false},
  };
  // The host is printed in quotes so that stray spaces, tabs and line feeds show in a failure.
  for (const Case& c : cases) EXPECT_EQ(IsServiceHost(c.host), c.taken) << '"' << c.host << '"';
}

// The resolver reads a name of number labels (decimal, octal after a 0, hex
// after 0x) as an IPv4 address; only the dotted quad is taken as one.
TEST(ServiceHostTest, TakesAnIPv4AddressOnlyAsADottedQuad) {
  struct Case {
    const char* host;
    bool taken;
  };
  const Case cases[] = {
      {"127.0.0.2", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {"0x7f000002", false},
      {"0X7F000002", false},
      {"127.0.0.0x2", false},
      {"0x7f.0x0.0x0.0x2", false},
      {"0x7f.0x2", false},
      {"0x7F.0Xa", false},
      {"0x0", false},
      {"0x7f.2", false},
      {"127.2", false},
      {"2130706434", false},
      {"0177.0.0.2", false},
      {"0177.0.0.02", false},
      {"017700000002", false},
      {"127.0.0.2.3", false},
      {"0x7f.example.0x2", true},
      {"a0x1.example", true},
      {"0xg.com", true},
      {"0x7fg", true},
      {"0x.example", true},
      {"0x", true},
      {"00x1", true},
      {"cafe.example", true},
      {"beef", true},
      {"0xbeef.cafe", true},
      {"127.0.0.2x", true},
      {"1e3", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsServiceHost(c.host), c.taken) << '"' << c.host << '"';
}

// The configuration path comes from XDG_CONFIG_HOME only when that is absolute. Otherwise it is
// HOME/.config; with neither set there is no file. A nullptr value means the variable is unset, as
// the trace text shows.
TEST(ServiceHostTest, FindsTheSourcesOfTheProcess) {
  struct Case {
    const char* xdg_config_home;
    const char* home;
    std::optional<fs::path> file;
  };
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/vostrel/vostrel.conf"},
      {nullptr, "/home/u", "/home/u/.config/vostrel/vostrel.conf"},
      {"", "/home/u", "/home/u/.config/vostrel/vostrel.conf"},
      {"relative/conf", "/home/u", "/home/u/.config/vostrel/vostrel.conf"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    const ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg_config_home);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(ProcessHostSources().config_file, c.file)
        << (c.xdg_config_home ? c.xdg_config_home : "(unset)");
  }

  {
    // The option comes from the argument, the environment from kServiceHostVariable and the
    // default from kBuildServiceHost.
    const ScopedVariable host(kServiceHostVariable, "environment.example");
    const HostSources sources = ProcessHostSources("option.example");
    EXPECT_EQ(sources.option, "option.example");
    EXPECT_EQ(sources.environment, "environment.example");
    EXPECT_EQ(sources.build_default, kBuildServiceHost);
  }
  // With the variable unset and no argument, both option and environment are nullopt.
  const ScopedVariable cleared(kServiceHostVariable, nullptr);
  EXPECT_EQ(ProcessHostSources().environment, std::nullopt);
  EXPECT_EQ(ProcessHostSources().option, std::nullopt);
}

}  // namespace
}  // namespace vostrel
