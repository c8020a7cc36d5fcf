// The lock of the tables in the lock probe's copy of the module: every candidate lock at once, and
// a process-wide switch that says which of them every probe lock takes. The switch is turned only
// while no probe lock is held (between two benchmarks), so a lock and its unlock always reach the
// same candidate. Each call pays one predictable branch more than the candidate alone would.
#pragma once

#include <pthread.h>

#include <atomic>
#include <boost/thread/shared_mutex.hpp>
#include <cstdlib>
#include <shared_mutex>
#include <vector>

#if APP_FBD_PROBE_HAS_TBB
#include <oneapi/tbb/queuing_rw_mutex.h>
#include <oneapi/tbb/rw_mutex.h>
#include <oneapi/tbb/spin_rw_mutex.h>
#endif

#include "ReaderShardedMutex.h"

namespace fbd_lock_probe {

enum class EnLockKind {
  kBoostSharedMutex,    // boost::shared_mutex, the tables' lock before
  kStdSharedMutex,      // std::shared_mutex (glibc: a reader-preferring rwlock)
  kPthreadWriterFirst,  // pthread rwlock, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP
  kReaderSharded,       // CReaderShardedMutex
  kTbbQueuingRwMutex,   // tbb::queuing_rw_mutex
  kTbbSpinRwMutex,      // tbb::spin_rw_mutex
  kTbbRwMutex,          // tbb::rw_mutex
};

struct SLockCandidate {
  EnLockKind eKind;
  const char* szName;  // in the benchmarks' names
};

// The candidates this build has, in the order the probe runs them.
inline std::vector<SLockCandidate> probeCandidates() {
  std::vector<SLockCandidate> vecCandidates = {
      {EnLockKind::kBoostSharedMutex, "boost_shared_mutex"},
      {EnLockKind::kStdSharedMutex, "std_shared_mutex"},
      {EnLockKind::kPthreadWriterFirst, "pthread_rwlock_prefer_writer"},
      {EnLockKind::kReaderSharded, "reader_sharded"},
  };
#if APP_FBD_PROBE_HAS_TBB
  vecCandidates.insert(vecCandidates.end(),
                       {{EnLockKind::kTbbQueuingRwMutex, "tbb_queuing_rw_mutex"},
                        {EnLockKind::kTbbSpinRwMutex, "tbb_spin_rw_mutex"},
                        {EnLockKind::kTbbRwMutex, "tbb_rw_mutex"}});
#endif
  return vecCandidates;
}

// The switch; set it only while no probe lock is held.
inline std::atomic<EnLockKind>& lockKind() {
  static std::atomic<EnLockKind> s_eKind{EnLockKind::kReaderSharded};
  return s_eKind;
}

// A pthread rwlock that prefers writers, with the four calls of the others.
class CPthreadWriterFirstMutex {
 public:
  CPthreadWriterFirstMutex() {
    pthread_rwlockattr_t stAttr;
    pthread_rwlockattr_init(&stAttr);
    pthread_rwlockattr_setkind_np(&stAttr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&m_stLock, &stAttr);
    pthread_rwlockattr_destroy(&stAttr);
  }
  ~CPthreadWriterFirstMutex() { pthread_rwlock_destroy(&m_stLock); }
  CPthreadWriterFirstMutex(const CPthreadWriterFirstMutex&) = delete;
  CPthreadWriterFirstMutex& operator=(const CPthreadWriterFirstMutex&) = delete;

  void lock() { check(pthread_rwlock_wrlock(&m_stLock)); }
  void lock_shared() { check(pthread_rwlock_rdlock(&m_stLock)); }
  void unlock() { check(pthread_rwlock_unlock(&m_stLock)); }
  void unlock_shared() { check(pthread_rwlock_unlock(&m_stLock)); }

 private:
  static void check(int nResult) {
    if (nResult != 0) std::abort();
  }
  pthread_rwlock_t m_stLock;
};

#if APP_FBD_PROBE_HAS_TBB
// tbb::queuing_rw_mutex keeps its waiters in nodes that live as long as they hold it: one per
// thread here, as no table operation holds two probe locks at once.
class CTbbQueuingMutex {
 public:
  void lock() { node(true).acquire(m_objMutex, true); }
  void lock_shared() { node(true).acquire(m_objMutex, false); }
  void unlock() { node(false).release(); }
  void unlock_shared() { node(false).release(); }

 private:
  static tbb::queuing_rw_mutex::scoped_lock& node(bool bTaking) {
    thread_local tbb::queuing_rw_mutex::scoped_lock t_objNode;
    thread_local bool t_bInUse = false;
    if (t_bInUse == bTaking) std::abort();
    t_bInUse = bTaking;
    return t_objNode;
  }
  tbb::queuing_rw_mutex m_objMutex;
};
#endif

class CProbeTableMutex {
 public:
  CProbeTableMutex() = default;
  CProbeTableMutex(const CProbeTableMutex&) = delete;
  CProbeTableMutex& operator=(const CProbeTableMutex&) = delete;

  void lock() {
    onCandidate([](auto& rMutex) { rMutex.lock(); });
  }
  void lock_shared() {
    onCandidate([](auto& rMutex) { rMutex.lock_shared(); });
  }
  void unlock() {
    onCandidate([](auto& rMutex) { rMutex.unlock(); });
  }
  void unlock_shared() {
    onCandidate([](auto& rMutex) { rMutex.unlock_shared(); });
  }

 private:
  // Runs fnCall on the candidate that the switch names.
  template <class TCall>
  void onCandidate(TCall fnCall) {
    switch (lockKind().load(std::memory_order_relaxed)) {
      case EnLockKind::kBoostSharedMutex:
        return fnCall(m_objBoost);
      case EnLockKind::kStdSharedMutex:
        return fnCall(m_objStd);
      case EnLockKind::kPthreadWriterFirst:
        return fnCall(m_objPthread);
      case EnLockKind::kReaderSharded:
        return fnCall(m_objSharded);
#if APP_FBD_PROBE_HAS_TBB
      case EnLockKind::kTbbQueuingRwMutex:
        return fnCall(m_objTbbQueuing);
      case EnLockKind::kTbbSpinRwMutex:
        return fnCall(m_objTbbSpin);
      case EnLockKind::kTbbRwMutex:
        return fnCall(m_objTbbRw);
#endif
      default:
        std::abort();
    }
  }

  boost::shared_mutex m_objBoost;
  std::shared_mutex m_objStd;
  CPthreadWriterFirstMutex m_objPthread;
  tqx_app::app_fbd::CReaderShardedMutex m_objSharded;
#if APP_FBD_PROBE_HAS_TBB
  CTbbQueuingMutex m_objTbbQueuing;
  tbb::spin_rw_mutex m_objTbbSpin;
  tbb::rw_mutex m_objTbbRw;
#endif
};

}  // namespace fbd_lock_probe
