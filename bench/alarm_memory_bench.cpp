// What the alarm table keeps per alarm beyond the alarm message itself: every byte that the
// program holds more after the table took over 100k or 1M records than before (control blocks,
// index nodes, bucket arrays), counted by replacing the global allocation functions. The container
// floor is counted the same way. Its own program, so that the counting stays out of the timings.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <new>
#include <vector>

#include "support/AlarmClient.h"
#include "support/AlarmData.h"
#include "support/AlarmTableFloor.h"
#include "support/BenchSupport.h"

namespace {

// Bytes in use through operator new, as the allocator hands them out (malloc_usable_size).
std::atomic<long long> g_llLiveBytes{0};

void* countedAlloc(std::size_t nSize) {
  void* pBlock = std::malloc(nSize == 0 ? 1 : nSize);
  if (pBlock == nullptr) throw std::bad_alloc();
  g_llLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(pBlock)),
                          std::memory_order_relaxed);
  return pBlock;
}

void countedFree(void* pBlock) {
  if (pBlock == nullptr) return;
  g_llLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(pBlock)),
                          std::memory_order_relaxed);
  std::free(pBlock);
}

}  // namespace

void* operator new(std::size_t nSize) { return countedAlloc(nSize); }
void* operator new[](std::size_t nSize) { return countedAlloc(nSize); }
void operator delete(void* pBlock) noexcept { countedFree(pBlock); }
void operator delete[](void* pBlock) noexcept { countedFree(pBlock); }
void operator delete(void* pBlock, std::size_t) noexcept { countedFree(pBlock); }
void operator delete[](void* pBlock, std::size_t) noexcept { countedFree(pBlock); }

namespace {

constexpr int64_t kMessageRecords = 100;

// The messages of nAlarms alarms, built before counting starts.
std::vector<tqx_idlfile::SAlmCltAddAlm> makeMessages(int64_t nAlarms) {
  std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs(static_cast<size_t>(nAlarms / kMessageRecords));
  for (size_t m = 0; m < vecMsgs.size(); ++m) {
    fbd_bench::fillAddMessage(vecMsgs[m], static_cast<int64_t>(m) * kMessageRecords,
                              kMessageRecords, 1);
  }
  return vecMsgs;
}

void BM_AlarmTableMemory(benchmark::State& state) {
  const int64_t nAlarms = fbd_bench::sizeFor(state.range(0));
  double dBytesPerAlarm = 0.0;
  for (auto _ : state) {
    std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs = makeMessages(nAlarms);
    fbd_bench::CAlarmClient objClient;
    const long long llBefore = g_llLiveBytes.load();
    for (tqx_idlfile::SAlmCltAddAlm& objMsg : vecMsgs) objClient.table().addAlarm(objMsg);
    dBytesPerAlarm = static_cast<double>(g_llLiveBytes.load() - llBefore) / nAlarms;
  }
  state.counters["bytes_per_alarm"] = dBytesPerAlarm;
}
BENCHMARK(BM_AlarmTableMemory)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("table")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The floor: the same container with prebuilt entries, reserved for all of them.
void BM_AlarmFloorMemory(benchmark::State& state) {
  const int64_t nAlarms = fbd_bench::sizeFor(state.range(0));
  double dBytesPerAlarm = 0.0;
  for (auto _ : state) {
    std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs = makeMessages(nAlarms);
    const long long llBefore = g_llLiveBytes.load();
    fbd_bench::TFloorAlarmTable objFloor;
    fbd_bench::reserveFloor(objFloor, static_cast<size_t>(nAlarms));
    for (tqx_idlfile::SAlmCltAddAlm& objMsg : vecMsgs) {
      while (!objMsg.alm_info().empty()) {
        objFloor.push_back(
            fbd_bench::SFloorAlarmEntry(boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt>(
                objMsg.mutable_alm_info()->ReleaseLast())));
      }
    }
    dBytesPerAlarm = static_cast<double>(g_llLiveBytes.load() - llBefore) / nAlarms;
  }
  state.counters["bytes_per_alarm"] = dBytesPerAlarm;
}
BENCHMARK(BM_AlarmFloorMemory)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("table")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
