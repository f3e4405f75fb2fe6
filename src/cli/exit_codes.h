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

// Why a run cannot go on: its exit status and the line for standard error.
struct Failure {
  ExitCode code;
  std::string message;
};

}  // namespace vostrel
