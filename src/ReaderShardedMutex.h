#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tqx_app {
namespace app_fbd {

// A reader-writer lock whose readers do not share a cache line, and whose writers never starve.
//
// Each reader counts itself in one of kSlots counters, each on a cache line of its own, chosen once
// per thread: readers on different cores touch different lines, so that a lookup is not held up by
// a line that every core writes. A writer raises one flag, which stops new readers (they step back
// and wait for the flag to fall), then waits until every counter is zero. Whoever waits (a writer
// for another writer or for the readers inside, a reader for a writer) spins for a few
// microseconds, about as long as a lookup or a small update holds the lock, then sleeps on a futex
// until it is woken: nobody spins through a long update. A writer that finds readers held back by
// the writer before it lets those that come at once in first, so that writers that follow each
// other do not shut readers out either.
//
// Usable through boost::unique_lock (lock, unlock) and boost::shared_lock (lock_shared,
// unlock_shared). Not recursive in either mode: a thread that holds it shared and asks for it again
// waits for a waiting writer that waits for it. Shared ownership is released by the thread that
// took it (its counter is the thread's own). Nothing here allocates or throws: the lock has no
// error to report, so the only exceptions of a table operation stay those of its own allocations;
// creating the lock (with new, as the tables do) may throw std::bad_alloc like any allocation.
class CReaderShardedMutex {
 public:
  CReaderShardedMutex() noexcept;
  CReaderShardedMutex(const CReaderShardedMutex&) = delete;
  CReaderShardedMutex& operator=(const CReaderShardedMutex&) = delete;

  void lock() noexcept;
  void unlock() noexcept;
  void lock_shared() noexcept;
  void unlock_shared() noexcept;

 private:
  // 128 rather than 64: the neighbouring line is fetched along with a line on common x86 cores, so
  // two counters 64 bytes apart would still share traffic.
  static constexpr std::size_t kLine = 128;
  static constexpr unsigned kSlots = 16;

  struct alignas(kLine) SReaderSlot {
    std::atomic<std::uint32_t> nReaders{0};
  };

  // Slow paths, out of line.
  void stepBackAndWait(SReaderSlot& rSlot) noexcept;
  void leave(SReaderSlot& rSlot) noexcept;
  void waitWhileWriter() noexcept;
  void waitForReaders() noexcept;

  SReaderSlot m_arrSlots[kSlots];  // readers inside (or about to step back), by thread
  // 1 while a writer holds the lock or waits for the readers inside to leave; else 0. Written only
  // by writers, read by every reader: alone on its line.
  alignas(kLine) std::atomic<std::uint32_t> m_nWriter{0};
  // The words of the slow paths, touched only while a writer is about.
  alignas(kLine) std::atomic<std::uint32_t> m_nWriterSleepers{0};  // asleep on m_nWriter
  std::atomic<std::uint32_t> m_nHeldBack{0};        // readers that stepped back and are not in yet
  std::atomic<std::uint32_t> m_nLeaveCount{0};      // raised by readers leaving under a writer
  std::atomic<std::uint32_t> m_nReadersAwaited{0};  // 1 while a writer sleeps on m_nLeaveCount
};

}  // namespace app_fbd
}  // namespace tqx_app
