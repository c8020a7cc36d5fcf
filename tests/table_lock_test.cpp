// The tables' lock, through the two guards that every table operation takes it with: readers hold
// it together, a writer alone; a writer gets in however the readers overlap, and readers get in
// however the writers follow each other. Progress is judged by the operations achieved before a
// generous watchdog, never by how fast they were; the invariants are what the writers maintain,
// checked by the readers. Meant for the tsan build too (no report may appear).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TableLock.h"

namespace {

using tqx_app::app_fbd::CTableMutex;
using tqx_app::app_fbd::TExclusiveLock;
using tqx_app::app_fbd::TSharedLock;

// How long a starved thread may wait before the test gives up on it: far beyond what any working
// lock needs, even in the tsan build on a loaded machine.
constexpr std::chrono::seconds kWatchdog(60);

// Keeps the calling thread busy for about d, as a lookup in a large table would.
void busyFor(std::chrono::microseconds d) {
  const auto tpEnd = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < tpEnd) {
  }
}

// Threads that run fnBody until stopped; stopped and joined on destruction, also when an assertion
// ends the test early.
class CThreadCrew {
 public:
  CThreadCrew(int nThreads, const std::function<void(int)>& fnBody) {
    for (int i = 0; i < nThreads; ++i) {
      m_vecThreads.emplace_back([this, fnBody, i] {
        while (!m_bStop.load()) fnBody(i);
      });
    }
  }
  ~CThreadCrew() { stop(); }
  void stop() {
    m_bStop = true;
    for (std::thread& rThread : m_vecThreads) {
      if (rThread.joinable()) rThread.join();
    }
  }

 private:
  std::atomic<bool> m_bStop{false};
  std::vector<std::thread> m_vecThreads;
};

// Runs fnWork on a thread of its own, which counts its operations in the counter it is given; the
// count reached when the work finished or the watchdog ran out, whichever came first. The crew that
// might starve the work is stopped then, so that the thread can end.
long achievedBeforeWatchdog(const std::function<void(std::atomic<long>&)>& fnWork,
                            CThreadCrew& rCrew) {
  std::atomic<long> nAchieved{0};
  std::future<void> objDone = std::async(std::launch::async, [&] { fnWork(nAchieved); });
  objDone.wait_for(kWatchdog);
  const long nAtEnd = nAchieved.load();
  rCrew.stop();
  objDone.get();
  return nAtEnd;
}

TEST(TableLock, ReadersHoldItTogether) {
  CTableMutex objMutex;
  std::promise<void> objFirstIn;
  std::promise<void> objSecondIn;
  std::thread objFirst([&] {
    TSharedLock objLock(objMutex);
    objFirstIn.set_value();
    // Released only once the second reader is in as well.
    objSecondIn.get_future().wait();
  });
  objFirstIn.get_future().wait();
  std::future<void> objSecond = std::async(std::launch::async, [&] {
    TSharedLock objLock(objMutex);
    objSecondIn.set_value();
  });
  const bool bTogether = objSecond.wait_for(kWatchdog) == std::future_status::ready;
  if (!bTogether) objSecondIn.set_value();
  objFirst.join();
  objSecond.get();
  EXPECT_TRUE(bTogether) << "the second reader waited for the first";
}

// Readers whose critical sections overlap without a gap: a lock that lets new readers in while a
// writer waits, or that forgets the waiting writer once it has been woken, never lets the writer
// in.
TEST(TableLock, WriterCompletesItsOperationsWhileReadersOverlap) {
  constexpr int kReaders = 4;
  constexpr long kWriterOperations = 300;
  CTableMutex objMutex;
  long nWrites = 0;  // guarded by objMutex
  std::atomic<long> nReads{0};
  CThreadCrew objReaders(kReaders, [&](int) {
    TSharedLock objLock(objMutex);
    busyFor(std::chrono::microseconds(50));
    nReads.fetch_add(1);
  });
  const long nAchieved = achievedBeforeWatchdog(
      [&](std::atomic<long>& rAchieved) {
        for (long i = 0; i < kWriterOperations; ++i) {
          TExclusiveLock objLock(objMutex);
          ++nWrites;
          rAchieved.fetch_add(1);
        }
      },
      objReaders);
  EXPECT_EQ(nAchieved, kWriterOperations) << "operations the writer achieved";
  EXPECT_GT(nReads.load(), 0);
}

// Writers that follow each other without a pause: readers still get their turns.
TEST(TableLock, ReaderCompletesItsOperationsWhileWritersFollowEachOther) {
  constexpr int kWriters = 3;
  constexpr long kReaderOperations = 300;
  CTableMutex objMutex;
  long nWrites = 0;  // guarded by objMutex
  CThreadCrew objWriters(kWriters, [&](int) {
    TExclusiveLock objLock(objMutex);
    busyFor(std::chrono::microseconds(20));
    ++nWrites;
  });
  long nLastSeen = 0;
  const long nAchieved = achievedBeforeWatchdog(
      [&](std::atomic<long>& rAchieved) {
        for (long i = 0; i < kReaderOperations; ++i) {
          TSharedLock objLock(objMutex);
          EXPECT_GE(nWrites, nLastSeen);
          nLastSeen = nWrites;
          rAchieved.fetch_add(1);
        }
      },
      objWriters);
  EXPECT_EQ(nAchieved, kReaderOperations) << "operations the reader achieved";
}

// Accounts whose total the writers keep (a transfer takes from one and gives to another, in two
// plain writes) and a count of transfers that only grows. More readers than the lock has reader
// slots, so that threads share slots too. Every reader checks, inside the lock, that no writer is
// in with it and that the total holds; every writer that it is alone. The tsan build reports any
// access that the lock fails to order.
TEST(TableLock, ReadersSeeOnlyWhatWholeWritesLeftAndWritersAreAlone) {
  constexpr int kAccounts = 64;
  constexpr long kStartBalance = 1000;
  constexpr int kReaders = 20;
  constexpr int kWriters = 3;
  constexpr long kTransfersEach = 1000;
  CTableMutex objMutex;
  std::vector<long> vecAccounts(kAccounts, kStartBalance);  // guarded by objMutex
  long nTransfers = 0;                                      // guarded by objMutex
  std::atomic<int> nReadersInside{0};
  std::atomic<int> nWritersInside{0};
  std::atomic<long> nReaderFaults{0};
  std::atomic<long> nWriterFaults{0};
  std::atomic<long> nReads{0};

  std::vector<long> vecLastSeen(kReaders, 0);  // each reader's own
  CThreadCrew objReaders(kReaders, [&](int nReader) {
    TSharedLock objLock(objMutex);
    nReadersInside.fetch_add(1);
    if (nWritersInside.load() != 0) nReaderFaults.fetch_add(1);
    const long nTotal = std::accumulate(vecAccounts.begin(), vecAccounts.end(), 0L);
    if (nTotal != kAccounts * kStartBalance || nTransfers < vecLastSeen[nReader]) {
      nReaderFaults.fetch_add(1);
    }
    vecLastSeen[nReader] = nTransfers;
    nReadersInside.fetch_sub(1);
    nReads.fetch_add(1);
  });

  std::vector<std::thread> vecWriters;
  for (int w = 0; w < kWriters; ++w) {
    vecWriters.emplace_back([&, w] {
      std::mt19937 objRandom(static_cast<unsigned>(w) + 1);
      std::uniform_int_distribution<int> objAccount(0, kAccounts - 1);
      for (long i = 0; i < kTransfersEach; ++i) {
        TExclusiveLock objLock(objMutex);
        if (nWritersInside.fetch_add(1) != 0 || nReadersInside.load() != 0) {
          nWriterFaults.fetch_add(1);
        }
        const int nFrom = objAccount(objRandom);
        const int nTo = objAccount(objRandom);
        vecAccounts[nFrom] -= 7;
        vecAccounts[nTo] += 7;
        ++nTransfers;
        nWritersInside.fetch_sub(1);
      }
    });
  }
  for (std::thread& rWriter : vecWriters) rWriter.join();
  objReaders.stop();

  EXPECT_EQ(nReaderFaults.load(), 0);
  EXPECT_EQ(nWriterFaults.load(), 0);
  EXPECT_GT(nReads.load(), 0);
  TSharedLock objLock(objMutex);
  EXPECT_EQ(nTransfers, kWriters * kTransfersEach);
  EXPECT_EQ(std::accumulate(vecAccounts.begin(), vecAccounts.end(), 0L), kAccounts * kStartBalance);
}

// An exception that leaves a table operation releases the lock on its way out, in either mode.
TEST(TableLock, AnExceptionThatLeavesTheGuardReleasesTheLock) {
  CTableMutex objMutex;
  EXPECT_THROW(
      {
        TExclusiveLock objLock(objMutex);
        throw std::bad_alloc();
      },
      std::bad_alloc);
  EXPECT_THROW(
      {
        TSharedLock objLock(objMutex);
        throw std::runtime_error("lookup failed");
      },
      std::runtime_error);
  // Another thread, so that a lock still held by this one could not be taken again unnoticed.
  std::future<void> objWriter =
      std::async(std::launch::async, [&] { TExclusiveLock objLock(objMutex); });
  ASSERT_EQ(objWriter.wait_for(kWatchdog), std::future_status::ready);
  objWriter.get();
}

}  // namespace
