// The vostrel-number-service program itself: start-up line, serving, signals
// and command-line errors.
#include <gtest/gtest.h>
#include <signal.h>

#include "number-service/inventory.h"
#include "number-service/simulator_launch.h"
#include "raw_http.h"
#include "request_bodies.h"
#include "service_fixture.h"

namespace vostrel::sim {
namespace {

using std::chrono::milliseconds;

TEST(ServiceProgram, AnnouncesItsPortServesAndEndsCleanlyOnEitherSignal) {
  // Starts a fresh process for each signal, so both SIGTERM and SIGINT are tested from a clean
  // start.
  for (int signal : {SIGTERM, SIGINT}) {
    SimulatorProcess program;
    EXPECT_EQ(program.host(), "127.0.0.1");
    const auto reply = test::RawExchange(
        program.port(), test::PostRequest(test::CityLookupBody("600103")), milliseconds(5000));
    EXPECT_EQ(test::BodyOf(reply.bytes), CityReply("600103"));
    const ProgramEnd end = program.Stop(signal);
    // A clean end means exit code 0 and no forced kill.
    EXPECT_EQ(end.exit_code, 0) << signal;
    EXPECT_FALSE(end.killed) << signal;
  }
}

// How a start that must fail went: the line printed instead of the ready
// line, and the program's end.
SimulatorNotStarted FailedStart(const std::vector<std::string>& options) {
  // A start that fails is expected to throw SimulatorNotStarted from the constructor. If the
  // constructor returns, the process is left behind when the try block ends.
  try {
    SimulatorProcess program(options);
  } catch (const SimulatorNotStarted& failed) {
    return failed;
  }
  // options.front() needs at least one option; every caller passes some.
  ADD_FAILURE() << "it started with " << options.front();
  // Placeholder result after the failure is recorded, so the caller's own checks still run.
  return {"", {}};
}

TEST(ServiceProgram, RefusesAPortThatIsTaken) {
  // Holds a port open for the length of the test, so the second program cannot bind it.
  test::RunningService taken;
  const SimulatorNotStarted failed = FailedStart({"--port", std::to_string(taken.port())});
  // Nothing at all is printed, not even a ready line, and the exit code is 1.
  EXPECT_EQ(failed.printed, "");
  EXPECT_EQ(failed.end.exit_code, 1);
}

TEST(ServiceProgram, RejectsABadCommandLine) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--fail-rate", "1.5"},
                                                  {"--what"},
                                                  {"--host", "0.0.0.0"},
                                                  {"--host", "localhost"},
                                                  {"--stall", "--drip"},
                                                  {"--log", "/nonexistent-dir/x.log"}}) {
    const SimulatorNotStarted failed = FailedStart(options);
    EXPECT_EQ(failed.printed, "") << options.front();
    EXPECT_GT(failed.end.exit_code, 0) << options.front();
  }
}

}  // namespace
}  // namespace vostrel::sim
