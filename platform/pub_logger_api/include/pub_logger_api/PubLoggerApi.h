#pragma once

#include <log4cplus/logger.h>

namespace tqx_public {

// Returns the process's platform logger. The caller sets bUsable to false first; the call sets it
// to true when the returned logger may be used for the statement at hand. Thread-safe.
log4cplus::Logger& getLogger(bool& bUsable);

}  // namespace tqx_public
