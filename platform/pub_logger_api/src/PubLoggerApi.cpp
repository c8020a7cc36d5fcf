#include "pub_logger_api/PubLoggerApi.h"

#include <log4cplus/consoleappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/loglevel.h>

#include <atomic>

#include "pub_logger_api/PubLoggerControl.h"

namespace tqx_public {
namespace {

std::atomic<bool> g_bLoggerUsable{true};
std::atomic<long> g_nLoggerCalls{0};

// Built once on first use. When nobody configured log4cplus (the root logger has no appender), the
// platform logger gets a console appender on stderr of its own.
log4cplus::Logger& platformLogger() {
  static log4cplus::Logger& rLogger = []() -> log4cplus::Logger& {
    log4cplus::initialize();
    static log4cplus::Logger objLogger = log4cplus::Logger::getInstance("tqx_platform");
    objLogger.setLogLevel(log4cplus::ALL_LOG_LEVEL);
    if (log4cplus::Logger::getRoot().getAllAppenders().empty() &&
        objLogger.getAllAppenders().empty()) {
      log4cplus::SharedAppenderPtr ptrConsole(new log4cplus::ConsoleAppender(true, true));
      ptrConsole->setLayout(std::make_unique<log4cplus::PatternLayout>(
          "%D{%Y-%m-%d %H:%M:%S.%q} %-5p [%t] %b:%L %M - %m%n"));
      objLogger.addAppender(ptrConsole);
    }
    return objLogger;
  }();
  return rLogger;
}

}  // namespace

log4cplus::Logger& getLogger(bool& bUsable) {
  g_nLoggerCalls.fetch_add(1, std::memory_order_relaxed);
  log4cplus::Logger& rLogger = platformLogger();
  bUsable = g_bLoggerUsable.load(std::memory_order_acquire);
  return rLogger;
}

namespace logger_control {

void setLoggerUsable(bool bUsable) { g_bLoggerUsable.store(bUsable, std::memory_order_release); }

long getLoggerCallCount() { return g_nLoggerCalls.load(std::memory_order_relaxed); }

}  // namespace logger_control
}  // namespace tqx_public
