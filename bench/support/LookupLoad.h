// Readers of getAlarmByUuid on a large table, alone or next to one writer paced like a plant's
// alarm feed: for one window of wall-clock time, nReaders threads look up stored alarms without
// pause while the writer, at a steady rate, adds a 1-record message and releases that alarm again.
// Tells the readers' throughput and the writer's achieved rate and waits; the table's lock decides
// both.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app_fbd/FbdAlarmInfo.h"
#include "idl_files/AlarmClient.pb.h"
#include "support/AlarmData.h"
#include "support/BenchSupport.h"

namespace fbd_bench {

// What one window measured. A writer operation is one addAlarm of a 1-record message and the
// releaseAlarm of that alarm; its wait runs from the start of the first call to the end of the
// second. The operations are due at a steady rate, like the messages of a feed: one that is late
// (after a long wait, or after the writer's own sleep overran) is followed by the ones due
// meanwhile at once, so the achieved rate falls short only when the waits leave the writer no way
// to keep up.
struct SLookupLoad {
  double dSeconds = 0.0;
  int64_t nLookups = 0;
  int64_t nWriterOps = 0;
  double dWaitMedianUs = 0.0;
  double dWaitP99Us = 0.0;
  double dWaitMaxUs = 0.0;
};

// Uuids that the lookups cycle through, drawn at random from the whole table of nTable alarms (the
// alarms 0 to nTable - 1 of AlarmData.h): at 1M alarms the alarms they reach take about as much
// memory as the last-level cache holds.
inline std::vector<std::string> lookupSample(int64_t nTable) {
  constexpr int64_t kLookupSample = 65536;
  std::mt19937_64 objRandom(7);
  std::vector<std::string> vecUuids;
  for (int64_t i = 0; i < std::min(kLookupSample, nTable); ++i) {
    vecUuids.push_back(
        uuidBase64(static_cast<int64_t>(objRandom() % static_cast<uint64_t>(nTable))));
  }
  return vecUuids;
}

inline std::chrono::milliseconds lookupLoadWindow() {
  return std::chrono::milliseconds(isSmokeRun() ? 20 : 1000);
}

// The writer's alarms carry uuids of their own (salt 0x31), after the table's nTableAlarms.
template <class TTable>
SLookupLoad runLookupLoad(TTable& rTable, int64_t nTableAlarms,
                          const std::vector<std::string>& vecLookupUuids, int nReaders,
                          double dWriterOpsPerSecond, std::chrono::milliseconds dWindow) {
  constexpr uint64_t kWriterSalt = 0x31;
  constexpr int kLookupsPerCheck = 64;
  struct alignas(128) SReaderCount {
    int64_t nLookups = 0;
  };
  std::vector<SReaderCount> vecCounts(static_cast<size_t>(nReaders));
  std::atomic<int> nReady{0};
  std::atomic<bool> bGo{false};
  std::atomic<bool> bStop{false};
  const int nThreads = nReaders + (dWriterOpsPerSecond > 0 ? 1 : 0);

  std::vector<std::thread> vecThreads;
  for (int r = 0; r < nReaders; ++r) {
    vecThreads.emplace_back([&, r] {
      tqx_app::app_fbd::SFbdAlarmInfo stAlarm;
      size_t nNext = static_cast<size_t>(r) * 8191 % vecLookupUuids.size();
      int64_t nLookups = 0;
      nReady.fetch_add(1);
      while (!bGo.load()) std::this_thread::yield();
      while (!bStop.load(std::memory_order_relaxed)) {
        for (int i = 0; i < kLookupsPerCheck; ++i) {
          if (rTable.getAlarmByUuid(vecLookupUuids[nNext], stAlarm) != 0) std::abort();
          if (++nNext == vecLookupUuids.size()) nNext = 0;
        }
        nLookups += kLookupsPerCheck;
      }
      vecCounts[static_cast<size_t>(r)].nLookups = nLookups;
    });
  }

  std::vector<double> vecWaitsUs;
  if (dWriterOpsPerSecond > 0) {
    vecWaitsUs.reserve(static_cast<size_t>(dWriterOpsPerSecond * 1.2 *
                                           std::chrono::duration<double>(dWindow).count()) +
                       16);
    vecThreads.emplace_back([&] {
      using namespace std::chrono;
      const auto dPeriod =
          duration_cast<steady_clock::duration>(duration<double>(1.0 / dWriterOpsPerSecond));
      tqx_idlfile::SAlmCltAddAlm objAdd;
      tqx_idlfile::SAlmCltReleaseAlm objRelease;
      nReady.fetch_add(1);
      while (!bGo.load()) std::this_thread::yield();
      auto tpDue = steady_clock::now();
      for (int64_t k = 0; !bStop.load(std::memory_order_relaxed); ++k) {
        const int64_t nIndex = nTableAlarms + k % 4096;
        fbd_bench::fillAddMessage(objAdd, nIndex, 1, 1, kWriterSalt);
        objRelease.Clear();
        objRelease.add_uuid_base64(fbd_bench::uuidBase64(nIndex, kWriterSalt));
        // Sleeps through most of the gap; the last stretch is spun, as a sleep overshoots it.
        while (steady_clock::now() + microseconds(150) < tpDue) {
          std::this_thread::sleep_for(microseconds(50));
        }
        while (steady_clock::now() < tpDue) {
        }
        const auto tpStart = steady_clock::now();
        rTable.addAlarm(objAdd);
        rTable.releaseAlarm(objRelease);
        const auto tpEnd = steady_clock::now();
        vecWaitsUs.push_back(duration<double, std::micro>(tpEnd - tpStart).count());
        tpDue += dPeriod;
      }
    });
  }

  while (nReady.load() < nThreads) std::this_thread::yield();
  const auto tpStart = std::chrono::steady_clock::now();
  bGo = true;
  std::this_thread::sleep_for(dWindow);
  bStop = true;
  const auto tpEnd = std::chrono::steady_clock::now();
  for (std::thread& rThread : vecThreads) rThread.join();

  SLookupLoad stLoad;
  stLoad.dSeconds = std::chrono::duration<double>(tpEnd - tpStart).count();
  for (const SReaderCount& stCount : vecCounts) stLoad.nLookups += stCount.nLookups;
  stLoad.nWriterOps = static_cast<int64_t>(vecWaitsUs.size());
  if (!vecWaitsUs.empty()) {
    std::sort(vecWaitsUs.begin(), vecWaitsUs.end());
    const auto at = [&](double dShare) {
      return vecWaitsUs[std::min(
          vecWaitsUs.size() - 1,
          static_cast<size_t>(dShare * static_cast<double>(vecWaitsUs.size())))];
    };
    stLoad.dWaitMedianUs = at(0.5);
    stLoad.dWaitP99Us = at(0.99);
    stLoad.dWaitMaxUs = vecWaitsUs.back();
  }
  return stLoad;
}

// Runs one window as a manually timed benchmark iteration and reports it: items are lookups, so
// items_per_second is the readers' throughput; the writer's figures are counters.
template <class TTable>
void reportLookupLoad(benchmark::State& state, TTable& rTable, int64_t nTableAlarms,
                      const std::vector<std::string>& vecLookupUuids) {
  const int nReaders = static_cast<int>(state.range(0));
  const double dWriterOpsPerSecond = static_cast<double>(state.range(1));
  SLookupLoad stLoad;
  int64_t nLookups = 0;
  for (auto _ : state) {
    stLoad = runLookupLoad(rTable, nTableAlarms, vecLookupUuids, nReaders, dWriterOpsPerSecond,
                           lookupLoadWindow());
    state.SetIterationTime(stLoad.dSeconds);
    nLookups += stLoad.nLookups;
  }
  state.SetItemsProcessed(nLookups);
  if (dWriterOpsPerSecond > 0) {
    const double dAchieved = static_cast<double>(stLoad.nWriterOps) / stLoad.dSeconds;
    state.counters["writer_ops_per_s"] = dAchieved;
    state.counters["writer_share"] = dAchieved / dWriterOpsPerSecond;
    state.counters["wait_median_us"] = stLoad.dWaitMedianUs;
    state.counters["wait_p99_us"] = stLoad.dWaitP99Us;
    state.counters["wait_max_us"] = stLoad.dWaitMaxUs;
  }
}

}  // namespace fbd_bench
