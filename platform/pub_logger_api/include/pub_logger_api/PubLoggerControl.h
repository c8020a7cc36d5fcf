#pragma once

// Test and demo control of the platform logger stand-in. Never included by the library.

namespace tqx_public {
namespace logger_control {

// false: every later getLogger() reports the logger as unusable, until set back to true.
void setLoggerUsable(bool bUsable);

// Number of getLogger() calls since the process started.
long getLoggerCallCount();

}  // namespace logger_control
}  // namespace tqx_public
