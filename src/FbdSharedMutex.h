#pragma once

#include <pthread.h>

namespace tqx_app {
namespace app_fbd {

// A reader-writer lock for tables that many threads poll at once. boost::shared_mutex on POSIX
// serialises every shared lock and unlock on one internal mutex, so readers on several cores queue
// behind each other in the kernel; this lock lets readers in with one atomic operation each.
//
// A waiting writer goes first: once it waits, new readers wait behind it, so a steady stream of
// queries cannot hold an arriving alarm message out. The lock is not recursive in either mode.
//
// Usable with boost::shared_lock (lock_shared, unlock_shared) and boost::unique_lock (lock,
// unlock). A lock that the system refuses throws boost::lock_error, as boost's own mutexes do.
class CFbdSharedMutex {
 public:
  // Throws boost::thread_resource_error when the system gives no lock.
  CFbdSharedMutex();
  ~CFbdSharedMutex();
  CFbdSharedMutex(const CFbdSharedMutex&) = delete;
  CFbdSharedMutex& operator=(const CFbdSharedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

 private:
  pthread_rwlock_t m_objRwLock;
};

}  // namespace app_fbd
}  // namespace tqx_app
