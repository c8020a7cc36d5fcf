#pragma once

// What every fuzz target shares: a failed check prints what differed and aborts, so libFuzzer keeps
// the input; the platform logger writes to no console, so the records can be captured instead.

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fbd_fuzz {

[[noreturn]] inline void fail(const std::string& strWhat) {
  std::fprintf(stderr, "fuzz check failed: %s\n", strWhat.c_str());
  std::abort();
}

inline void check(bool bHolds, const std::string& strWhat) {
  if (!bHolds) fail(strWhat);
}

// Call once, before the first record: with an appender on the root logger the platform logger
// adds no console appender of its own, and the null appender drops what propagates up.
inline void silenceConsoleLog() {
  static log4cplus::Initializer objInitializer;
  log4cplus::Logger::getRoot().addAppender(
      log4cplus::SharedAppenderPtr(new log4cplus::NullAppender));
}

}  // namespace fbd_fuzz
