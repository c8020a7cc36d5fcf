#include "ReaderShardedMutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Every step that decides who may enter is sequentially consistent: a reader counts itself, then
// reads the writer flag; a writer raises the flag, then reads the counters. Of a reader and a
// writer that come at once, at least one sees the other, so they are never both inside.

namespace tqx_app {
namespace app_fbd {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the futex words are plain 32-bit words");

// How long a waiter spins before it sleeps: longer than a reader holds the lock for a lookup or a
// writer for a small update, short against the microseconds that a futex wake-up costs. It does
// not yield meanwhile: a thread that yields on a loaded machine may wait a whole time slice to get
// its core back, while a woken sleeper is scheduled at once.
constexpr std::chrono::nanoseconds kSpinTime = std::chrono::microseconds(10);
// Checks between two readings of the clock.
constexpr int kPausedChecks = 32;

inline void pauseCpu() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Checks fnDone() kPausedChecks times, with a pause between; whether it came to hold.
template <class TDone>
bool checkBriefly(TDone fnDone) {
  for (int i = 0; i < kPausedChecks; ++i) {
    if (fnDone()) return true;
    pauseCpu();
  }
  return fnDone();
}

// Spins until fnDone() holds or kSpinTime has passed; whether it holds.
template <class TDone>
bool spinUntil(TDone fnDone) {
  const auto tpEnd = std::chrono::steady_clock::now() + kSpinTime;
  for (;;) {
    if (checkBriefly(fnDone)) return true;
    if (std::chrono::steady_clock::now() >= tpEnd) return false;
  }
}

// Sleeps while rWord holds nExpected, until woken; returns early, also spuriously, in every other
// case. The callers check their condition again.
void futexWait(std::atomic<std::uint32_t>& rWord, std::uint32_t nExpected) noexcept {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&rWord), FUTEX_WAIT_PRIVATE, nExpected,
          nullptr, nullptr, 0);
}

void futexWakeAll(std::atomic<std::uint32_t>& rWord) noexcept {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&rWord), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
}

// The slot of the calling thread: threads take the slots in turn as they first lock, so that up to
// kSlots threads have a counter each.
unsigned ownSlotIndex(unsigned nSlots) noexcept {
  static std::atomic<unsigned> s_nNextSlot{0};
  thread_local const unsigned t_nSlot = s_nNextSlot.fetch_add(1, std::memory_order_relaxed);
  return t_nSlot % nSlots;
}

}  // namespace

CReaderShardedMutex::CReaderShardedMutex() noexcept = default;

void CReaderShardedMutex::lock_shared() noexcept {
  SReaderSlot& rSlot = m_arrSlots[ownSlotIndex(kSlots)];
  rSlot.nReaders.fetch_add(1);
  if (m_nWriter.load() != 0) stepBackAndWait(rSlot);
}

void CReaderShardedMutex::unlock_shared() noexcept { leave(m_arrSlots[ownSlotIndex(kSlots)]); }

void CReaderShardedMutex::lock() noexcept {
  for (;;) {
    // Readers that the writer before held back go first, if they come at once: a reader that is
    // not running just then does not hold a writer up.
    if (m_nHeldBack.load() != 0) checkBriefly([this] { return m_nHeldBack.load() == 0; });
    std::uint32_t nFree = 0;
    if (m_nWriter.load(std::memory_order_relaxed) == 0 &&
        m_nWriter.compare_exchange_strong(nFree, 1)) {
      break;
    }
    waitWhileWriter();
  }
  waitForReaders();
}

void CReaderShardedMutex::unlock() noexcept {
  m_nWriter.store(0);
  if (m_nWriterSleepers.load() != 0) futexWakeAll(m_nWriter);
}

// A writer holds the lock or waits for the readers inside: step back out of its way, wait until it
// is gone, try again.
void CReaderShardedMutex::stepBackAndWait(SReaderSlot& rSlot) noexcept {
  m_nHeldBack.fetch_add(1);
  do {
    leave(rSlot);
    waitWhileWriter();
    rSlot.nReaders.fetch_add(1);
  } while (m_nWriter.load() != 0);
  m_nHeldBack.fetch_sub(1);
}

// A reader leaves its slot; under a writer it tells the writer, which may be waiting for it.
void CReaderShardedMutex::leave(SReaderSlot& rSlot) noexcept {
  rSlot.nReaders.fetch_sub(1);
  if (m_nWriter.load() == 0) return;
  m_nLeaveCount.fetch_add(1);
  if (m_nReadersAwaited.load() != 0) futexWakeAll(m_nLeaveCount);
}

void CReaderShardedMutex::waitWhileWriter() noexcept {
  if (spinUntil([this] { return m_nWriter.load(std::memory_order_acquire) == 0; })) return;
  // Counted before the flag is read again: a writer that lowers the flag after this read sees the
  // count and wakes the sleeper.
  m_nWriterSleepers.fetch_add(1);
  while (m_nWriter.load() != 0) futexWait(m_nWriter, 1);
  m_nWriterSleepers.fetch_sub(1);
}

// Run by the writer that raised the flag. Once the flag is up, a counter read as zero stays zero
// but for readers that count themselves, see the flag and step back again, so one pass over the
// slots is enough. (The first read of each counter is sequentially consistent, after the flag was
// raised: a reader counted later sees the flag. The spin reads after it only acquire the leaving
// readers' work.)
void CReaderShardedMutex::waitForReaders() noexcept {
  for (SReaderSlot& rSlot : m_arrSlots) {
    if (rSlot.nReaders.load() == 0) continue;
    if (spinUntil([&rSlot] { return rSlot.nReaders.load(std::memory_order_acquire) == 0; })) {
      continue;
    }
    // Awaited is raised and the leave count read before the counter: a reader that leaves after
    // that read changes the count, so the futex either does not sleep or is woken.
    m_nReadersAwaited.store(1);
    for (;;) {
      const std::uint32_t nLeaveCount = m_nLeaveCount.load();
      if (rSlot.nReaders.load() == 0) break;
      futexWait(m_nLeaveCount, nLeaveCount);
    }
    m_nReadersAwaited.store(0);
  }
}

}  // namespace app_fbd
}  // namespace tqx_app
