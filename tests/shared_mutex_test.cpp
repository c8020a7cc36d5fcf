// The tables' reader-writer lock: readers share it, a writer excludes everyone, and a waiting
// writer holds new readers back, so that a stream of queries cannot starve an update.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/thread/locks.hpp>
#include <thread>

#include "FbdSharedMutex.h"

namespace {

using tqx_app::app_fbd::CFbdSharedMutex;

TEST(SharedMutexTest, ReadersShareAndAWriterExcludesEveryone) {
  CFbdSharedMutex objMutex;
  {
    boost::shared_lock<CFbdSharedMutex> objFirstReader(objMutex);
    std::atomic<bool> bSecondReaderIn{false};
    std::atomic<bool> bWriterIn{true};
    std::thread objOther([&] {
      bSecondReaderIn = objMutex.try_lock_shared();
      if (bSecondReaderIn) objMutex.unlock_shared();
      bWriterIn = objMutex.try_lock();
      if (bWriterIn) objMutex.unlock();
    });
    objOther.join();
    EXPECT_TRUE(bSecondReaderIn);
    EXPECT_FALSE(bWriterIn);
  }
  {
    boost::unique_lock<CFbdSharedMutex> objWriter(objMutex);
    std::atomic<bool> bReaderIn{true};
    std::atomic<bool> bOtherWriterIn{true};
    std::thread objOther([&] {
      bReaderIn = objMutex.try_lock_shared();
      if (bReaderIn) objMutex.unlock_shared();
      bOtherWriterIn = objMutex.try_lock();
      if (bOtherWriterIn) objMutex.unlock();
    });
    objOther.join();
    EXPECT_FALSE(bReaderIn);
    EXPECT_FALSE(bOtherWriterIn);
  }
  EXPECT_TRUE(objMutex.try_lock());
  objMutex.unlock();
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
