// What every benchmark program shares: the smoke-run switch, table sizes that shrink in a smoke
// run, and the running application that the interfaces need to start (the tests' fixture).
#pragma once

#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pub_logger_api/PubLoggerApi.h"
#include "support/RunningApp.h"

namespace fbd_bench {

// APP_FBD_BENCH_SMOKE=1: CI runs every benchmark once to keep it building and running, not to
// measure it; tables are kept small so that the whole run stays short.
inline bool isSmokeRun() {
  const char* pszSmoke = std::getenv("APP_FBD_BENCH_SMOKE");
  return pszSmoke != nullptr && std::strcmp(pszSmoke, "1") == 0;
}

// The number of elements a benchmark registered for nNominal really builds. Benchmarks keep their
// nominal size in their names, so the report finds them under one name in both kinds of run.
inline int64_t sizeFor(int64_t nNominal) {
  constexpr int64_t kSmokeCap = 2000;
  return isSmokeRun() && nNominal > kSmokeCap ? kSmokeCap : nNominal;
}

// Records are still formatted at every level, as a plant application's would be, but written to a
// null appender: the console would measure the terminal, not the library.
inline void quietLogger() {
  bool bUsable = false;
  log4cplus::Logger& rLogger = tqx_public::getLogger(bUsable);
  rLogger.removeAllAppenders();
  rLogger.addAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender()));
}

// Wall-clock seconds since tpStart: the timed part of a manually timed iteration, whose set-up and
// clean-up stay outside the figure.
inline double secondsSince(std::chrono::steady_clock::time_point tpStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - tpStart).count();
}

// The process's one running application (the system-information interface held with its record,
// as an application holds it before it creates the other interfaces), made on first use.
inline void ensureRunningApp() {
  static fbd_test::CRunningApp s_objRunningApp("fbd_bench", 1, 7);
  if (!s_objRunningApp.ready()) std::abort();
  static const bool s_bQuiet = (quietLogger(), true);
  (void)s_bQuiet;
}

}  // namespace fbd_bench
