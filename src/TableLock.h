#pragma once

// The lock of the module's tables (both alarm tables and the diagnostic store's four tables), and
// the two guards every operation takes it with: queries hold a TSharedLock, updates a
// TExclusiveLock, each for the whole operation. The type is named once here so that every table
// uses the same one.

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

namespace tqx_app {
namespace app_fbd {

using CTableMutex = boost::shared_mutex;
using TSharedLock = boost::shared_lock<CTableMutex>;
using TExclusiveLock = boost::unique_lock<CTableMutex>;

}  // namespace app_fbd
}  // namespace tqx_app
