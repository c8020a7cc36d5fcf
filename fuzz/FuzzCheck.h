#pragma once

// What every fuzz target shares: a failed check prints what differed and aborts, so libFuzzer keeps
// the input; the platform logger writes to no console (the records can be captured all the same).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/QuietConsoleLog.h"

namespace fbd_fuzz {

[[noreturn]] inline void fail(const std::string& strWhat) {
  std::fprintf(stderr, "fuzz check failed: %s\n", strWhat.c_str());
  std::abort();
}

inline void check(bool bHolds, const std::string& strWhat) {
  if (!bHolds) fail(strWhat);
}

// Call once, before the first record.
inline void silenceConsoleLog() { fbd_test::quietConsoleLog(); }

}  // namespace fbd_fuzz
