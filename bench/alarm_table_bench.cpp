// The alarm table through the alarm client: adding alarms beside the container floor and the
// SQLite peer, full synchronisations, lookups beside a std::unordered_map and SQLite point queries,
// the alarms after a given one, and the throughput of readers alone, next to a paced writer and
// next to a writer without pause. On tables of their own: adding to a flapping contact's long
// history, and adding alarms of many domains.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarm_client/AlarmDataMng.h"
#include "support/AlarmClient.h"
#include "support/AlarmData.h"
#include "support/AlarmTableFloor.h"
#include "support/BenchSupport.h"
#include "support/LookupLoad.h"
#include "support/SqliteAlarmPeer.h"
#include "support/UuidMapFloor.h"

namespace {

using fbd_bench::CSqliteAlarmPeer;
using fbd_bench::SFloorAlarmEntry;
using fbd_bench::TFloorAlarmTable;
using tqx_app::app_fbd::SFbdAlarmInfo;

constexpr int kDomain = 1;
constexpr int kSyncDomain = 2;
// Alarms per timed round of the add benchmarks; each round's alarms are released again, untimed,
// so that the table stays at its size.
constexpr int64_t kRoundAlarms = 100;

// The same nTable alarms of domain kDomain in the library's table, in the floor container and in
// the SQLite peer.
struct SAlarmWorld {
  explicit SAlarmWorld(int64_t nTableIn) : nTable(nTableIn) {
    fbd_bench::reserveFloor(objFloor, static_cast<size_t>(nTable + kRoundAlarms));
    constexpr int64_t kMessageRecords = 100;
    tqx_idlfile::SAlmCltAddAlm objMsg;
    for (int64_t nFirst = 0; nFirst < nTable; nFirst += kMessageRecords) {
      const int64_t nCount = std::min(kMessageRecords, nTable - nFirst);
      fbd_bench::fillAddMessage(objMsg, nFirst, nCount, kDomain);
      objPeer.addAlarm(objMsg);
      for (const tqx_idlfile::SAlmInfoToAlmClt& objAlm : objMsg.alm_info()) {
        objFloor.push_back(
            SFloorAlarmEntry(boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>(objAlm)));
        // Filled message by message like the table, so that its nodes spread over the heap alike.
        mapUuidFloor.emplace(objAlm.uuid_base64(), objFloor.back().ptrAlm);
      }
      objClient.table().addAlarm(objMsg);
    }
    vecLookupUuids = fbd_bench::lookupSample(nTable);
  }

  int64_t nTable;
  fbd_bench::CAlarmClient objClient;
  TFloorAlarmTable objFloor;
  CSqliteAlarmPeer objPeer;
  fbd_bench::TUuidMapFloor mapUuidFloor;
  std::vector<std::string> vecLookupUuids;  // stored uuids in random order
};

// One world at a time (the largest takes a few GB): the benchmarks of one size are registered
// together, and asking for another size replaces the world.
SAlarmWorld& alarmWorld(int64_t nNominal) {
  static std::mutex s_objMutex;
  static std::unique_ptr<SAlarmWorld> s_ptrWorld;
  const int64_t nTable = fbd_bench::sizeFor(nNominal);
  std::lock_guard<std::mutex> objLock(s_objMutex);
  if (!s_ptrWorld || s_ptrWorld->nTable != nTable) {
    s_ptrWorld.reset();
    fbd_bench::ensureRunningApp();
    s_ptrWorld = std::make_unique<SAlarmWorld>(nTable);
  }
  return *s_ptrWorld;
}

// The uuids of one round, after the world's stored alarms.
std::vector<std::string> roundUuids(const SAlarmWorld& rWorld) {
  std::vector<std::string> vecUuids;
  for (int64_t i = 0; i < kRoundAlarms; ++i)
    vecUuids.push_back(fbd_bench::uuidBase64(rWorld.nTable + i));
  return vecUuids;
}

// The messages of one round: kRoundAlarms alarms in messages of nRecords records.
void fillRound(std::vector<tqx_idlfile::SAlmCltAddAlm>& vecMsgs, const SAlarmWorld& rWorld,
               int64_t nRecords) {
  vecMsgs.resize(static_cast<size_t>(kRoundAlarms / nRecords));
  for (size_t m = 0; m < vecMsgs.size(); ++m) {
    fbd_bench::fillAddMessage(vecMsgs[m], rWorld.nTable + static_cast<int64_t>(m) * nRecords,
                              nRecords, kDomain);
  }
}

void BM_AddAlarm(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(1));
  tqx_idlfile::SAlmCltReleaseAlm objRelease;
  for (const std::string& strUuid : roundUuids(rWorld)) objRelease.add_uuid_base64(strUuid);
  std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs;
  for (auto _ : state) {
    fillRound(vecMsgs, rWorld, state.range(0));
    const auto tpStart = std::chrono::steady_clock::now();
    for (tqx_idlfile::SAlmCltAddAlm& objMsg : vecMsgs) rWorld.objClient.table().addAlarm(objMsg);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
    rWorld.objClient.table().releaseAlarm(objRelease);
  }
  state.SetItemsProcessed(state.iterations() * kRoundAlarms);
}

// Prebuilt entries into the reserved container; the size of the messages makes no difference.
void BM_AddAlarmFloor(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(0));
  const std::vector<std::string> vecUuids = roundUuids(rWorld);
  std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs;
  std::vector<SFloorAlarmEntry> vecEntries;
  for (auto _ : state) {
    fillRound(vecMsgs, rWorld, kRoundAlarms);
    vecEntries.clear();
    for (tqx_idlfile::SAlmInfoToAlmClt& objAlm : *vecMsgs[0].mutable_alm_info()) {
      vecEntries.emplace_back(boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>(std::move(objAlm)));
    }
    const auto tpStart = std::chrono::steady_clock::now();
    for (SFloorAlarmEntry& stEntry : vecEntries) rWorld.objFloor.push_back(std::move(stEntry));
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
    for (const std::string& strUuid : vecUuids) rWorld.objFloor.get<1>().erase(strUuid);
  }
  state.SetItemsProcessed(state.iterations() * kRoundAlarms);
}

void BM_AddAlarmSqlite(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(1));
  const std::vector<std::string> vecUuids = roundUuids(rWorld);
  std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs;
  for (auto _ : state) {
    fillRound(vecMsgs, rWorld, state.range(0));
    const auto tpStart = std::chrono::steady_clock::now();
    for (const tqx_idlfile::SAlmCltAddAlm& objMsg : vecMsgs) rWorld.objPeer.addAlarm(objMsg);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
    rWorld.objPeer.releaseAlarms(vecUuids);
  }
  state.SetItemsProcessed(state.iterations() * kRoundAlarms);
}

// A message of the nIndex-th alarm of a flapping contact: one key id tag and alarm type, whose
// alarm (even nIndex) and return (odd) alternate.
void fillChatter(tqx_idlfile::SAlmCltAddAlm& objMsg, int64_t nIndex) {
  constexpr uint64_t kChatterSalt = 5;
  fbd_bench::fillAddMessage(objMsg, nIndex, 1, kDomain, kChatterSalt);
  tqx_idlfile::SAlmInfoToAlmClt& rAlm = *objMsg.mutable_alm_info(0);
  rAlm.set_key_id_tag("station03.dev00042.di007");
  rAlm.set_alm_type(1);
  rAlm.set_logic_state(nIndex % 2 == 0 ? tqx_idlfile::ALM_LOGIC_UNCFM_ALARM
                                       : tqx_idlfile::ALM_LOGIC_UNCFM_RETURN);
}

// Adds the flapping contact's first nHistory alarms to rTable, one record per message.
void addChatterHistory(tqx_app::app_fbd::CAlarmDataMng& rTable, int64_t nHistory) {
  tqx_idlfile::SAlmCltAddAlm objMsg;
  for (int64_t i = 0; i < nHistory; ++i) {
    fillChatter(objMsg, i);
    rTable.addAlarm(objMsg);
  }
}

// The flapping contact's alarms, one record per message, added to a table of its own that holds
// nHistory alarms of that key already. Each timed round adds kRoundAlarms more and releases them
// again, untimed, so that the history stays at its size.
void BM_ChatteringKey(benchmark::State& state) {
  fbd_bench::ensureRunningApp();
  const int64_t nHistory = fbd_bench::sizeFor(state.range(0));
  tqx_app::app_fbd::CAlarmDataMng objTable;
  addChatterHistory(objTable, nHistory);
  std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs(static_cast<size_t>(kRoundAlarms));
  tqx_idlfile::SAlmCltReleaseAlm objRelease;
  for (auto _ : state) {
    objRelease.Clear();
    for (int64_t i = 0; i < kRoundAlarms; ++i) {
      fillChatter(vecMsgs[static_cast<size_t>(i)], nHistory + i);
      objRelease.add_uuid_base64(vecMsgs[static_cast<size_t>(i)].alm_info(0).uuid_base64());
    }
    const auto tpStart = std::chrono::steady_clock::now();
    for (tqx_idlfile::SAlmCltAddAlm& objRound : vecMsgs) objTable.addAlarm(objRound);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
    objTable.releaseAlarm(objRelease);
  }
  state.SetItemsProcessed(state.iterations() * kRoundAlarms);
}

// The flapping contact's oldest return sent again, as a sender that repeats its feed after a
// reconnection does: refused as a known uuid (with its ERROR record), and its stored alarm, marked
// returned long ago, marked again. One message per iteration.
void BM_ChatteringRepeat(benchmark::State& state) {
  fbd_bench::ensureRunningApp();
  const int64_t nHistory = fbd_bench::sizeFor(state.range(0));
  tqx_app::app_fbd::CAlarmDataMng objTable;
  addChatterHistory(objTable, nHistory);
  tqx_idlfile::SAlmCltAddAlm objMsg;
  for (auto _ : state) {
    fillChatter(objMsg, 1);
    const auto tpStart = std::chrono::steady_clock::now();
    objTable.addAlarm(objMsg);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
  }
  state.SetItemsProcessed(state.iterations());
}

// nAlarms single-alarm additions into a fresh table of its own, the alarms of one domain or each of
// a domain of its own (a garbled feed, or a sender that puts an alarm number there).
void BM_AddAlarmDomains(benchmark::State& state) {
  fbd_bench::ensureRunningApp();
  const int64_t nAlarms = fbd_bench::sizeFor(200000);
  const bool bDistinct = state.range(0) != 1;
  std::vector<tqx_idlfile::SAlmCltAddAlm> vecMsgs(static_cast<size_t>(nAlarms));
  for (auto _ : state) {
    for (int64_t i = 0; i < nAlarms; ++i) {
      fbd_bench::fillAddMessage(vecMsgs[static_cast<size_t>(i)], i, 1,
                                bDistinct ? static_cast<int>(i) : kDomain);
    }
    auto ptrTable = std::make_unique<tqx_app::app_fbd::CAlarmDataMng>();
    const auto tpStart = std::chrono::steady_clock::now();
    for (tqx_idlfile::SAlmCltAddAlm& objMsg : vecMsgs) ptrTable->addAlarm(objMsg);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
  }
  state.SetItemsProcessed(state.iterations() * nAlarms);
}

void BM_GetAlarmByUuid(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(0));
  SFbdAlarmInfo stAlarm;
  size_t nNext = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rWorld.objClient.table().getAlarmByUuid(rWorld.vecLookupUuids[nNext], stAlarm));
    if (++nNext == rWorld.vecLookupUuids.size()) nNext = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GetAlarmByUuidSqlite(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(0));
  fbd_bench::SPeerAlarm stAlarm;
  size_t nNext = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rWorld.objPeer.getAlarmByUuid(rWorld.vecLookupUuids[nNext], stAlarm));
    if (++nNext == rWorld.vecLookupUuids.size()) nNext = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The floor of the lookups: the sample's uuids in a std::unordered_map, each found message shared
// as getAlarmByUuid shares it. The table's lock makes each lookup wait for the one before; here the
// place of the next uuid depends on the pointer just found (user-space addresses keep the top bit
// clear, so the step is always one), so that the processor cannot overlap the cache misses of one
// lookup with those of the next either.
void BM_GetAlarmByUuidMapFloor(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(0));
  const fbd_bench::TUuidMapFloor& mapFloor = rWorld.mapUuidFloor;
  boost::shared_ptr<const tqx_idlfile::SAlmInfoToAlmClt> ptrFound;
  size_t nNext = 0;
  for (auto _ : state) {
    const auto it = mapFloor.find(rWorld.vecLookupUuids[nNext]);
    if (it == mapFloor.end()) {
      ptrFound.reset();
    } else {
      ptrFound = it->second;
    }
    nNext += 1 + static_cast<size_t>(reinterpret_cast<uintptr_t>(ptrFound.get()) >> 63);
    if (nNext == rWorld.vecLookupUuids.size()) nNext = 0;
  }
  if (!ptrFound) std::abort();
  state.SetItemsProcessed(state.iterations());
}

// Handles of the lookup sample, as a diagram holds them between two cycles.
std::vector<SFbdAlarmInfo> sampleHandles(SAlarmWorld& rWorld) {
  std::vector<SFbdAlarmInfo> vecHandles(rWorld.vecLookupUuids.size());
  for (size_t i = 0; i < vecHandles.size(); ++i) {
    if (rWorld.objClient.table().getAlarmByUuid(rWorld.vecLookupUuids[i], vecHandles[i]) != 0) {
      std::abort();
    }
  }
  return vecHandles;
}

template <bool (fbd_bench::CAlarmClient::TTable::*pfnQuery)(const SFbdAlarmInfo&)>
void BM_HandleQuery(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(0));
  const std::vector<SFbdAlarmInfo> vecHandles = sampleHandles(rWorld);
  auto& rTable = rWorld.objClient.table();
  size_t nNext = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize((rTable.*pfnQuery)(vecHandles[nNext]));
    if (++nNext == vecHandles.size()) nNext = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

template <bool (CSqliteAlarmPeer::*pfnQuery)(const std::string&)>
void BM_UuidQuerySqlite(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(state.range(0));
  size_t nNext = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize((rWorld.objPeer.*pfnQuery)(rWorld.vecLookupUuids[nNext]));
    if (++nNext == rWorld.vecLookupUuids.size()) nNext = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_IsAlarmDeleted(benchmark::State& state) {
  BM_HandleQuery<&fbd_bench::CAlarmClient::TTable::isAlarmDeleted>(state);
}
void BM_IsAlarmReturned(benchmark::State& state) {
  BM_HandleQuery<&fbd_bench::CAlarmClient::TTable::isAlarmReturned>(state);
}
void BM_IsAlarmDeletedSqlite(benchmark::State& state) {
  BM_UuidQuerySqlite<&CSqliteAlarmPeer::isAlarmDeleted>(state);
}
void BM_IsAlarmReturnedSqlite(benchmark::State& state) {
  BM_UuidQuerySqlite<&CSqliteAlarmPeer::isAlarmReturned>(state);
}

// A poller that saw all but the ten newest alarms.
void BM_GetAlarmsAfter(benchmark::State& state) {
  constexpr int64_t kNewAlarms = 10;
  SAlarmWorld& rWorld = alarmWorld(state.range(0));
  SFbdAlarmInfo stLast;
  if (rWorld.objClient.table().getAlarmByUuid(fbd_bench::uuidBase64(rWorld.nTable - kNewAlarms - 1),
                                              stLast) != 0) {
    std::abort();
  }
  std::vector<SFbdAlarmInfo> vecAlarms;
  SFbdAlarmInfo stNewLast;
  for (auto _ : state) {
    rWorld.objClient.table().getAlarmsAfter(stLast, vecAlarms, stNewLast);
    benchmark::DoNotOptimize(vecAlarms.data());
  }
  if (static_cast<int64_t>(vecAlarms.size()) != kNewAlarms) std::abort();
  state.SetItemsProcessed(state.iterations());
}

// Each reader thread looks the sample up from its own place in it.
void readUuids(benchmark::State& state, SAlarmWorld& rWorld) {
  SFbdAlarmInfo stAlarm;
  size_t nNext = static_cast<size_t>(state.thread_index()) * 8191 % rWorld.vecLookupUuids.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rWorld.objClient.table().getAlarmByUuid(rWorld.vecLookupUuids[nNext], stAlarm));
    if (++nNext == rWorld.vecLookupUuids.size()) nNext = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Readers alone (1, 2, 4, 8) and 8 readers next to a writer paced at 2k and 20k operations per
// second, each a window of wall-clock time (support/LookupLoad.h).
void BM_LookupLoad(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(1000000);
  fbd_bench::reportLookupLoad(state, rWorld.objClient.table(), rWorld.nTable,
                              rWorld.vecLookupUuids);
}

// Readers as above while one more thread confirms alarms of the sample, ten a message, without
// pause. The first reader runs the writer.
void BM_ReadersBesideWriter(benchmark::State& state) {
  SAlarmWorld& rWorld = alarmWorld(1000000);
  std::atomic<bool> bStop{false};
  std::atomic<int64_t> nConfirms{0};
  std::thread objWriter;
  if (state.thread_index() == 0) {
    objWriter = std::thread([&] {
      tqx_idlfile::SAlmCltCfmAlm objCfm;
      size_t nNext = 0;
      while (!bStop.load(std::memory_order_relaxed)) {
        objCfm.Clear();
        for (int i = 0; i < 10; ++i) {
          objCfm.add_uuid_base64(rWorld.vecLookupUuids[nNext]);
          objCfm.add_time_stamp(0);
          objCfm.add_key_id_tag("");
          if (++nNext == rWorld.vecLookupUuids.size()) nNext = 0;
        }
        rWorld.objClient.table().cfmAlarm(objCfm);
        nConfirms.fetch_add(10, std::memory_order_relaxed);
      }
    });
  }
  readUuids(state, rWorld);
  if (state.thread_index() == 0) {
    bStop = true;
    objWriter.join();
    state.counters["confirms_per_second"] =
        benchmark::Counter(static_cast<double>(nConfirms.load()), benchmark::Counter::kIsRate);
  }
}

// Full synchronisations of domain kSyncDomain into a table of their own.
SAlarmWorld& syncWorld() { return alarmWorld(0); }

int64_t syncAlarms() { return fbd_bench::sizeFor(100000); }

// The known alarms carry other uuids than the add benchmarks' (salt 1); the two halves that take
// turns as the new alarms of the half-new synchronisation carry salts 2 and 3.
void fillSyncMessage(tqx_idlfile::SAlmCltAddAlm& objMsg, int64_t nKnown, uint64_t nNewSalt) {
  fbd_bench::fillAddMessage(objMsg, 0, nKnown, kSyncDomain, 1);
  for (int64_t i = nKnown; i < syncAlarms(); ++i) {
    fbd_bench::fillAlarm(objMsg.add_alm_info(), i, kSyncDomain, nNewSalt);
  }
}

// Every alarm known: the stored alarms take over the records' logic states.
void BM_FullSyncAllKnown(benchmark::State& state) {
  SAlarmWorld& rWorld = syncWorld();
  tqx_idlfile::SAlmCltAddAlm objMsg;
  fillSyncMessage(objMsg, syncAlarms(), 0);
  rWorld.objClient.table().setAlarmFullSync(kSyncDomain, objMsg);
  for (auto _ : state) {
    fillSyncMessage(objMsg, syncAlarms(), 0);
    const auto tpStart = std::chrono::steady_clock::now();
    rWorld.objClient.table().setAlarmFullSync(kSyncDomain, objMsg);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
  }
  state.SetItemsProcessed(state.iterations() * syncAlarms());
}

// Half the alarms known, half new; the new half of the round before is swept.
void BM_FullSyncHalfNew(benchmark::State& state) {
  SAlarmWorld& rWorld = syncWorld();
  tqx_idlfile::SAlmCltAddAlm objMsg;
  uint64_t nNewSalt = 2;
  fillSyncMessage(objMsg, syncAlarms() / 2, nNewSalt);
  rWorld.objClient.table().setAlarmFullSync(kSyncDomain, objMsg);
  for (auto _ : state) {
    nNewSalt = nNewSalt == 2 ? 3 : 2;
    fillSyncMessage(objMsg, syncAlarms() / 2, nNewSalt);
    const auto tpStart = std::chrono::steady_clock::now();
    rWorld.objClient.table().setAlarmFullSync(kSyncDomain, objMsg);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
  }
  state.SetItemsProcessed(state.iterations() * syncAlarms());
}

void registerLookups(int64_t nTable) {
  const std::pair<const char*, void (*)(benchmark::State&)> arrLookups[] = {
      {"BM_GetAlarmByUuid", BM_GetAlarmByUuid},
      {"BM_GetAlarmByUuidMapFloor", BM_GetAlarmByUuidMapFloor},
      {"BM_GetAlarmByUuidSqlite", BM_GetAlarmByUuidSqlite},
      {"BM_IsAlarmDeleted", BM_IsAlarmDeleted},
      {"BM_IsAlarmDeletedSqlite", BM_IsAlarmDeletedSqlite},
      {"BM_IsAlarmReturned", BM_IsAlarmReturned},
      {"BM_IsAlarmReturnedSqlite", BM_IsAlarmReturnedSqlite},
  };
  for (const auto& stLookup : arrLookups) {
    benchmark::RegisterBenchmark(stLookup.first, stLookup.second)->Arg(nTable)->ArgName("table");
  }
}

// One world at a time: everything on a table size runs together, the largest last.
void registerBenchmarks() {
  // A table of its own, before the worlds.
  benchmark::RegisterBenchmark("BM_ChatteringKey", BM_ChatteringKey)
      ->Arg(10000)
      ->Arg(40000)
      ->ArgName("history")
      ->UseManualTime();
  benchmark::RegisterBenchmark("BM_ChatteringRepeat", BM_ChatteringRepeat)
      ->Arg(10000)
      ->Arg(40000)
      ->ArgName("history")
      ->UseManualTime();
  benchmark::RegisterBenchmark("BM_AddAlarmDomains", BM_AddAlarmDomains)
      ->Arg(1)
      ->Arg(200000)
      ->ArgName("domains")
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (const int64_t nTable : {1000, 100000, 1000000}) {
    for (const int64_t nRecords : {1, 100}) {
      benchmark::RegisterBenchmark("BM_AddAlarm", BM_AddAlarm)
          ->Args({nRecords, nTable})
          ->ArgNames({"records", "table"})
          ->UseManualTime();
      benchmark::RegisterBenchmark("BM_AddAlarmSqlite", BM_AddAlarmSqlite)
          ->Args({nRecords, nTable})
          ->ArgNames({"records", "table"})
          ->UseManualTime();
    }
    benchmark::RegisterBenchmark("BM_AddAlarmFloor", BM_AddAlarmFloor)
        ->Arg(nTable)
        ->ArgName("table")
        ->UseManualTime();
    if (nTable == 1000 || nTable == 1000000) {
      benchmark::RegisterBenchmark("BM_GetAlarmsAfter", BM_GetAlarmsAfter)
          ->Arg(nTable)
          ->ArgName("table");
    }
    // At 1k alarms the whole table stays in the caches, at 100k mostly in the last level; at 1M
    // each lookup waits for memory.
    registerLookups(nTable);
  }
  benchmark::RegisterBenchmark("BM_LookupLoad", BM_LookupLoad)
      ->ArgNames({"readers", "writer_per_s"})
      ->Args({1, 0})
      ->Args({2, 0})
      ->Args({4, 0})
      ->Args({8, 0})
      ->Args({8, 2000})
      ->Args({8, 20000})
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ReadersBesideWriter", BM_ReadersBesideWriter)
      ->Threads(8)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_FullSyncAllKnown", BM_FullSyncAllKnown)
      ->Arg(100000)
      ->ArgName("alarms")
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FullSyncHalfNew", BM_FullSyncHalfNew)
      ->Arg(100000)
      ->ArgName("alarms")
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

const bool g_bRegistered = (registerBenchmarks(), true);

}  // namespace
