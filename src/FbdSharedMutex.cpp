/*
 * Wraps a pthread reader-writer lock that prefers writers, turning its error codes into boost
 * exceptions, except that the try calls answer false when the lock is busy.
 */
#include "FbdSharedMutex.h"

#include <boost/thread/exceptions.hpp>
#include <boost/throw_exception.hpp>
#include <cerrno>

namespace tqx_app {
namespace app_fbd {

namespace {

// The pthread calls return their error code instead of setting errno, so the result itself goes
// into the exception.
void throwUnless(int nResult, const char* pszWhat) {
  if (nResult != 0) boost::throw_exception(boost::lock_error(nResult, pszWhat));
}

}  // namespace

CFbdSharedMutex::CFbdSharedMutex() {
  pthread_rwlockattr_t objAttr;
  int nResult = pthread_rwlockattr_init(&objAttr);
  if (nResult == 0) {
    // Writers first; the non-recursive kind is the one in which glibc really lets them go first.
    pthread_rwlockattr_setkind_np(&objAttr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    nResult = pthread_rwlock_init(&m_objRwLock, &objAttr);
    pthread_rwlockattr_destroy(&objAttr);
  }
  // Reached with the code of whichever init failed. When this throws, the destructor does not run,
  // so a lock that was never initialised is not destroyed.
  if (nResult != 0) {
    boost::throw_exception(
        boost::thread_resource_error(nResult, "CFbdSharedMutex: pthread_rwlock_init failed"));
  }
}

CFbdSharedMutex::~CFbdSharedMutex() { pthread_rwlock_destroy(&m_objRwLock); }

void CFbdSharedMutex::lock() {
  throwUnless(pthread_rwlock_wrlock(&m_objRwLock), "CFbdSharedMutex: exclusive lock failed");
}

bool CFbdSharedMutex::try_lock() {
  const int nResult = pthread_rwlock_trywrlock(&m_objRwLock);
  if (nResult == EBUSY) return false;
  throwUnless(nResult, "CFbdSharedMutex: exclusive try_lock failed");
  return true;
}

void CFbdSharedMutex::unlock() { pthread_rwlock_unlock(&m_objRwLock); }

void CFbdSharedMutex::lock_shared() {
  throwUnless(pthread_rwlock_rdlock(&m_objRwLock), "CFbdSharedMutex: shared lock failed");
}

bool CFbdSharedMutex::try_lock_shared() {
  const int nResult = pthread_rwlock_tryrdlock(&m_objRwLock);
  // Busy also covers a waiting writer, so this can be false while only readers are inside.
  if (nResult == EBUSY) return false;
  throwUnless(nResult, "CFbdSharedMutex: shared try_lock failed");
  return true;
}

// The same pthread call ends both modes.
void CFbdSharedMutex::unlock_shared() { pthread_rwlock_unlock(&m_objRwLock); }

}  // namespace app_fbd
}  // namespace tqx_app
