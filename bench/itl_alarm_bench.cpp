// The intelligent-alarm table through the alarm client: a full synchronisation of 10k intelligent
// alarms that name 10 raw alarms each, and the lookup of the intelligent alarm of a raw alarm at
// that size.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <random>
#include <vector>

#include "support/AlarmClient.h"
#include "support/AlarmData.h"
#include "support/BenchSupport.h"

namespace {

using tqx_app::app_fbd::SFbdAlarmInfo;
using tqx_app::app_fbd::SFbdItlAlmInfo;

constexpr int kDomain = 1;

int64_t itlAlarms() { return fbd_bench::sizeFor(10000); }

// The alarm client, synchronised once with the intelligent alarms of one domain.
struct SItlWorld {
  fbd_bench::CAlarmClient objClient;

  SItlWorld() {
    tqx_idlfile::SIntelliAlmAdd objMsg;
    fbd_bench::fillItlAddMessage(objMsg, itlAlarms(), kDomain);
    objClient.table().setItlAlmFullSync(kDomain, objMsg);
  }
};

SItlWorld& itlWorld() {
  static SItlWorld s_stWorld;
  return s_stWorld;
}

// Every round replaces the domain's intelligent alarms by the same ones from a new message.
void BM_ItlFullSync(benchmark::State& state) {
  SItlWorld& rWorld = itlWorld();
  tqx_idlfile::SIntelliAlmAdd objMsg;
  for (auto _ : state) {
    fbd_bench::fillItlAddMessage(objMsg, itlAlarms(), kDomain);
    const auto tpStart = std::chrono::steady_clock::now();
    rWorld.objClient.table().setItlAlmFullSync(kDomain, objMsg);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
  }
  state.SetItemsProcessed(state.iterations() * itlAlarms());
}
BENCHMARK(BM_ItlFullSync)
    ->Arg(10000)
    ->ArgName("itl_alarms")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Raw alarms, in random order, each linked to one of the stored intelligent alarms.
void BM_ItlByRawAlarm(benchmark::State& state) {
  SItlWorld& rWorld = itlWorld();
  std::vector<SFbdAlarmInfo> vecRawAlarms;
  std::mt19937_64 objRandom(3);
  const int64_t nRawUuids = itlAlarms() * fbd_bench::kRawAlarmsPerItlAlm;
  for (int i = 0; i < 4096; ++i) {
    auto ptrRaw = boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
    fbd_bench::fillAlarm(ptrRaw.get(), 0, kDomain);
    ptrRaw->set_uuid_base64(fbd_bench::uuidBase64(static_cast<int64_t>(objRandom() % nRawUuids),
                                                  fbd_bench::kRawUuidSalt));
    vecRawAlarms.emplace_back(ptrRaw);
  }
  SFbdItlAlmInfo stItlAlm;
  size_t nNext = 0;
  for (auto _ : state) {
    if (rWorld.objClient.table().getItlAlmByRawAlm(vecRawAlarms[nNext], stItlAlm) != 0)
      std::abort();
    if (++nNext == vecRawAlarms.size()) nNext = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItlByRawAlarm)->Arg(10000)->ArgName("itl_alarms");

}  // namespace
