#pragma once

// The lock of the module's tables (both alarm tables and the diagnostic store's four tables), and
// the two guards every operation takes it with: queries hold a TSharedLock, updates a
// TExclusiveLock, each for the whole operation. The type is named once here so that every table
// uses the same one.
//
// It is the reader-sharded lock: readers of a table run side by side without writing a cache line
// that the others read, and a waiting writer stops new readers, so that an alarm feed keeps up
// with the diagrams' queries. The lock probe among the benchmarks builds its own copy of the
// module with APP_FBD_TABLE_LOCK_PROBE defined, to run the very same tables on other locks.

#include <boost/thread/locks.hpp>

#if defined(APP_FBD_TABLE_LOCK_PROBE)
#include "ProbeTableMutex.h"
#else
#include "ReaderShardedMutex.h"
#endif

namespace tqx_app {
namespace app_fbd {

#if defined(APP_FBD_TABLE_LOCK_PROBE)
using CTableMutex = ::fbd_lock_probe::CProbeTableMutex;
#else
using CTableMutex = CReaderShardedMutex;
#endif
using TSharedLock = boost::shared_lock<CTableMutex>;
using TExclusiveLock = boost::unique_lock<CTableMutex>;

}  // namespace app_fbd
}  // namespace tqx_app
