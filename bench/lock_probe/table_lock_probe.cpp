// The lock probe: the alarm table on each candidate lock in turn, through the very same module code
// (a copy built with the probe's lock, see ProbeTableMutex.h). For each candidate, at 1M alarms:
// getAlarmByUuid by 1 and by 8 readers, and by 8 readers next to a writer paced at 2k and at 20k
// operations per second; at 1k alarms, where a lookup stays in the caches and takes a tenth of the
// time, by 1 and by 8 readers, which shows what a cache line shared by all readers costs; and 8
// readers that ask for a lookup while a full synchronisation of 100k alarms holds the lock for
// long, which shows whether a waiting reader sleeps or keeps a core busy. Not one of the report's
// programs: run it to compare locks side by side (scripts/bench runs it when
// APP_FBD_BENCH_LOCK_PROBE=1, and in a smoke run).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "ProbeTableMutex.h"
#include "support/AlarmClient.h"
#include "support/AlarmData.h"
#include "support/BenchSupport.h"
#include "support/LookupLoad.h"

namespace {

struct SProbeWorld {
  explicit SProbeWorld(int64_t nTableIn) : nTable(nTableIn) {
    tqx_idlfile::SAlmCltAddAlm objMsg;
    for (int64_t nFirst = 0; nFirst < nTable; nFirst += 100) {
      fbd_bench::fillAddMessage(objMsg, nFirst, std::min<int64_t>(100, nTable - nFirst), 1);
      objClient.table().addAlarm(objMsg);
    }
    vecLookupUuids = fbd_bench::lookupSample(nTable);
  }

  int64_t nTable;
  fbd_bench::CAlarmClient objClient;
  std::vector<std::string> vecLookupUuids;
};

// Both worlds are small enough to keep; each is built on first use.
SProbeWorld& probeWorld(int64_t nNominal) {
  fbd_bench::ensureRunningApp();
  if (nNominal == 1000) {
    static SProbeWorld s_objSmall(1000);
    return s_objSmall;
  }
  static SProbeWorld s_objLarge(fbd_bench::sizeFor(1000000));
  return s_objLarge;
}

// The table size in the benchmark's name, then the arguments of reportLookupLoad.
void runProbe(benchmark::State& state, fbd_lock_probe::EnLockKind eKind, int64_t nNominal) {
  SProbeWorld& rWorld = probeWorld(nNominal);
  // No probe lock is held between two benchmarks.
  fbd_lock_probe::lockKind() = eKind;
  fbd_bench::reportLookupLoad(state, rWorld.objClient.table(), rWorld.nTable,
                              rWorld.vecLookupUuids);
}

double threadCpuSeconds() {
  timespec stTime{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &stTime);
  return static_cast<double>(stTime.tv_sec) + static_cast<double>(stTime.tv_nsec) * 1e-9;
}

// A full synchronisation of 100k new alarms of domain 2 holds the lock exclusively for a long
// while; 8 readers ask for one lookup each once it holds it. Reported: how long it held the lock,
// and the share of their waiting time that the readers spent on a core (0 when they sleep, 1 when
// they spin). The next synchronisation, of an empty list, takes the 100k alarms out again.
void runLongHold(benchmark::State& state, fbd_lock_probe::EnLockKind eKind) {
  constexpr int kReaders = 8;
  SProbeWorld& rWorld = probeWorld(1000000);
  fbd_lock_probe::lockKind() = eKind;
  auto& rTable = rWorld.objClient.table();
  tqx_idlfile::SAlmCltAddAlm objSync;
  double dHoldSeconds = 0.0;
  std::vector<double> vecCpuShares(kReaders, 0.0);
  for (auto _ : state) {
    fbd_bench::fillAddMessage(objSync, 0, fbd_bench::sizeFor(100000), 2, 0x41);
    std::atomic<bool> bCalled{false};
    std::thread objWriter([&] {
      const auto tpStart = std::chrono::steady_clock::now();
      bCalled = true;
      rTable.setAlarmFullSync(2, objSync);
      dHoldSeconds = fbd_bench::secondsSince(tpStart);
    });
    while (!bCalled.load()) std::this_thread::yield();
    // The synchronisation takes the lock first thing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<std::thread> vecReaders;
    for (int r = 0; r < kReaders; ++r) {
      vecReaders.emplace_back([&, r] {
        tqx_app::app_fbd::SFbdAlarmInfo stAlarm;
        const double dCpuStart = threadCpuSeconds();
        const auto tpStart = std::chrono::steady_clock::now();
        rTable.getAlarmByUuid(rWorld.vecLookupUuids[static_cast<size_t>(r)], stAlarm);
        const double dWall = fbd_bench::secondsSince(tpStart);
        vecCpuShares[static_cast<size_t>(r)] = (threadCpuSeconds() - dCpuStart) / dWall;
      });
    }
    for (std::thread& rReader : vecReaders) rReader.join();
    objWriter.join();
    state.SetIterationTime(dHoldSeconds);
    tqx_idlfile::SAlmCltAddAlm objEmpty;
    rTable.setAlarmFullSync(2, objEmpty);
  }
  state.counters["hold_ms"] = dHoldSeconds * 1000.0;
  state.counters["reader_cpu_share"] =
      std::accumulate(vecCpuShares.begin(), vecCpuShares.end(), 0.0) / kReaders;
}

void registerProbes() {
  for (const fbd_lock_probe::SLockCandidate& stCandidate : fbd_lock_probe::probeCandidates()) {
    const fbd_lock_probe::EnLockKind eKind = stCandidate.eKind;
    const std::string strName = std::string("BM_LockProbe/") + stCandidate.szName;
    for (const int64_t nTable : {1000000, 1000}) {
      benchmark::internal::Benchmark* pBench = benchmark::RegisterBenchmark(
          (strName + "/table:" + std::to_string(nTable)).c_str(),
          [eKind, nTable](benchmark::State& state) { runProbe(state, eKind, nTable); });
      pBench->ArgNames({"readers", "writer_per_s"})->Args({1, 0})->Args({8, 0});
      if (nTable == 1000000) pBench->Args({8, 2000})->Args({8, 20000});
      pBench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(
        (std::string("BM_LockProbeLongHold/") + stCandidate.szName).c_str(),
        [eKind](benchmark::State& state) { runLongHold(state, eKind); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

const bool g_bRegistered = (registerProbes(), true);

}  // namespace
