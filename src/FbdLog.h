#pragma once

// The one log statement of the library. Every record goes through FBD_LOG, which runs the platform
// logger's protocol in this order:
//   1. fetch the logger anew, its flag set to false first;
//   2. flag still false: stop, nothing else is evaluated;
//   3. level not enabled: stop, nothing is formatted;
//   4. evaluate the arguments and format them printf-style through log4cplus's format buffer;
//   5. write the record with the level, text, file, line and full function signature.
// The file is the source's path below the module root (the build maps the prefix away).

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>
#include <log4cplus/loglevel.h>

#include <type_traits>

#include "pub_logger_api/PubLoggerApi.h"

static_assert(std::is_same<log4cplus::tchar, char>::value,
              "the library's log texts are UTF-8: log4cplus must be built for char");

// FBD_LOG_FOR names pszFunction as the record's function: a helper shared by several operations
// writes their records under the signature of the operation that called it.
#define FBD_LOG_FOR(nLevel, pszFunction, ...)                                              \
  do {                                                                                     \
    bool bFbdLoggerUsable = false;                                                         \
    log4cplus::Logger& rFbdLogger = ::tqx_public::getLogger(bFbdLoggerUsable);             \
    if (bFbdLoggerUsable && rFbdLogger.isEnabledFor(nLevel)) {                             \
      ::log4cplus::detail::macro_forced_log(                                               \
          rFbdLogger, nLevel,                                                              \
          ::log4cplus::detail::get_macro_body_snprintf_buf().print(__VA_ARGS__), __FILE__, \
          __LINE__, pszFunction);                                                          \
    }                                                                                      \
  } while (false)

#define FBD_LOG(nLevel, ...) FBD_LOG_FOR(nLevel, __PRETTY_FUNCTION__, __VA_ARGS__)

#define FBD_LOG_ERROR(...) FBD_LOG(::log4cplus::ERROR_LOG_LEVEL, __VA_ARGS__)
#define FBD_LOG_WARN(...) FBD_LOG(::log4cplus::WARN_LOG_LEVEL, __VA_ARGS__)
#define FBD_LOG_INFO(...) FBD_LOG(::log4cplus::INFO_LOG_LEVEL, __VA_ARGS__)
#define FBD_LOG_ERROR_FOR(pszFunction, ...) \
  FBD_LOG_FOR(::log4cplus::ERROR_LOG_LEVEL, pszFunction, __VA_ARGS__)
