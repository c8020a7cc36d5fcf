#pragma once

// Keeps the platform logger off the console in runs that write records by the hundred thousand
// (model runs, fuzz targets): with an appender on the root logger the platform logger adds no
// console appender of its own, and the null appender drops what propagates up. Records still reach
// a CLogCapture. Call before the first record of the process.

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

namespace fbd_test {

inline void quietConsoleLog() {
  static log4cplus::Initializer s_objInitializer;
  static const bool s_bDone = [] {
    log4cplus::Logger::getRoot().addAppender(
        log4cplus::SharedAppenderPtr(new log4cplus::NullAppender));
    return true;
  }();
  (void)s_bDone;
}

}  // namespace fbd_test
