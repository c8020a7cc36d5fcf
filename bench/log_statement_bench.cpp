// The cost of a log statement that writes nothing: the logger unusable, or the level disabled.
#include <benchmark/benchmark.h>

#include "FbdLog.h"
#include "pub_logger_api/PubLoggerControl.h"

namespace {

// Discards the usable flag, since the caller needs the logger only to change its level.
log4cplus::Logger& platformLogger() {
  bool bUsable = false;
  return tqx_public::getLogger(bUsable);
}

void BM_LogStatementLoggerUnusable(benchmark::State& state) {
  tqx_public::logger_control::setLoggerUsable(false);
  int nValue = 0;
  for (auto _ : state) {
    FBD_LOG_ERROR("value %d", ++nValue);
    // Makes nValue count as used, so the compiler cannot drop the loop's work on it.
    benchmark::DoNotOptimize(nValue);
  }
  // Turned back on so that the level benchmark, registered next, meets a usable logger.
  tqx_public::logger_control::setLoggerUsable(true);
}
BENCHMARK(BM_LogStatementLoggerUnusable);

void BM_LogStatementLevelDisabled(benchmark::State& state) {
  // OFF ranks above every ordinary level, so the INFO statement below is disabled.
  platformLogger().setLogLevel(log4cplus::OFF_LOG_LEVEL);
  int nValue = 0;
  for (auto _ : state) {
    FBD_LOG_INFO("value %d", ++nValue);
    benchmark::DoNotOptimize(nValue);
  }
  platformLogger().setLogLevel(log4cplus::ALL_LOG_LEVEL);
}
BENCHMARK(BM_LogStatementLevelDisabled);

}  // namespace
