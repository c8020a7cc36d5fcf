// The tables' reader-writer lock: readers share it, a writer excludes everyone, and a waiting
// writer holds new readers back, so that a stream of queries cannot starve an update.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/thread/locks.hpp>
#include <thread>

#include "FbdSharedMutex.h"

namespace {

using tqx_app::app_fbd::CFbdSharedMutex;

// What another thread gets by try_lock_shared and try_lock while this thread holds the lock.
struct SHoldCase {
  bool bExclusive;
  bool bReaderIn;
  bool bWriterIn;
};

TEST(SharedMutexTest, ReadersShareAndAWriterExcludesEveryone) {
  const SHoldCase arrCases[] = {{false, true, false}, {true, false, false}};
  for (const SHoldCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.bExclusive ? "held exclusive" : "held shared");
    CFbdSharedMutex objMutex;
    if (stCase.bExclusive) {
      objMutex.lock();
    } else {
      objMutex.lock_shared();
    }
    std::atomic<bool> bReaderIn{false};
    std::atomic<bool> bWriterIn{false};
    std::thread objOther([&] {
      bReaderIn = objMutex.try_lock_shared();
      if (bReaderIn) objMutex.unlock_shared();
      bWriterIn = objMutex.try_lock();
      if (bWriterIn) objMutex.unlock();
    });
    objOther.join();
    EXPECT_EQ(bReaderIn, stCase.bReaderIn);
    EXPECT_EQ(bWriterIn, stCase.bWriterIn);
    if (stCase.bExclusive) {
      objMutex.unlock();
    } else {
      objMutex.unlock_shared();
    }
    EXPECT_TRUE(objMutex.try_lock());
    objMutex.unlock();
  }
}

TEST(SharedMutexTest, AWaitingWriterHoldsNewReadersBack) {
  CFbdSharedMutex objMutex;
  objMutex.lock_shared();
  std::atomic<bool> bWriterDone{false};
  std::thread objWriter([&] {
    boost::unique_lock<CFbdSharedMutex> objLock(objMutex);
    bWriterDone = true;
  });
  // Readers still get in until the writer queues; from then on they are held back. The loop ends
  // once the writer waits, however the threads are scheduled.
  std::atomic<bool> bReaderIn{true};
  while (bReaderIn) {
    std::thread objReader([&] {
      bReaderIn = objMutex.try_lock_shared();
      if (bReaderIn) objMutex.unlock_shared();
    });
    objReader.join();
  }
  EXPECT_FALSE(bWriterDone);
  objMutex.unlock_shared();
  objWriter.join();
  EXPECT_TRUE(bWriterDone);
}

}  // namespace
