// The exit status of vostrel-scan, one per way a run can end; scripts tell
// them apart, so the numbers never change.
#pragma once

#include <string>

namespace vostrel {

enum class ExitCode : int {
  kOk = 0,
  kOutputFailed = 1,     // standard output could not be written
  kUsage = 2,            // unknown option, missing value, options that do not go together
  kBadPageRange = 3,     // --pages is not A-B with 1 <= A <= B <= 1000
  kUnknownProvince = 4,  // --province names no province of the table
  kUnknownCity = 5,      // --city names no city that the service lists
  kUnreachable = 6,      // the service could not be reached for the city list
  kNoCities = 7,         // the service answered but listed no city
  kPagesFailed = 8,      // the scan ran through, but some pages failed
  kInterrupted = 130,    // SIGINT: stopped after the current page, or during a city lookup
  kTerminated = 143,     // SIGTERM: stopped after the current page, or during a city lookup
};

// What each status means, in the order the help lists them.
struct ExitStatusMeaning {
  ExitCode code;
  const char* meaning;
};
inline constexpr ExitStatusMeaning kExitStatusMeanings[] = {
    {ExitCode::kOk, "done"},
    {ExitCode::kOutputFailed, "output not written"},
    {ExitCode::kUsage, "usage error"},
    {ExitCode::kBadPageRange, "malformed page range"},
    {ExitCode::kUnknownProvince, "unknown province"},
    {ExitCode::kUnknownCity, "unknown city"},
    {ExitCode::kUnreachable, "service unreachable"},
    {ExitCode::kNoCities, "no cities listed (for some province, with --province all)"},
    {ExitCode::kPagesFailed, "some pages failed"},
    {ExitCode::kInterrupted, "stopped by SIGINT"},
    {ExitCode::kTerminated, "stopped by SIGTERM"},
};

// Why a run cannot go on: its exit status and the line for standard error.
struct Failure {
  ExitCode code;
  std::string message;
};

}  // namespace vostrel
