// The point cache: a batch store and a staleness sweep over 100k subscribed points, and a single
// read, each beside its floor: the same number of lookups in a plain std::map of the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FbdPointSubImpl.h"
#include "app_fbd/FbdPointSubApi.h"
#include "support/BenchSupport.h"

namespace {

using tqx_app::app_fbd::CFbdPointSubApi;
using tqx_app::app_fbd::getMonotonicMsec;
using tqx_app::app_fbd::SPntInfo;

constexpr int64_t kPointCount = 100000;

struct SPointName {
  std::string strFirst;
  std::string strSecond;
  std::string strThird;
  std::string key() const { return strFirst + "." + strSecond + "." + strThird; }
};

// Names shaped like a plant's: a station, a device, a measurement.
SPointName pointName(int64_t nIndex) {
  char szDevice[16];
  char szPoint[16];
  std::snprintf(szDevice, sizeof szDevice, "dev%04d", static_cast<int>(nIndex / 100));
  std::snprintf(szPoint, sizeof szPoint, "ai%03d", static_cast<int>(nIndex % 100));
  return {"station01", szDevice, szPoint};
}

// n subscribed points, their keys in a fixed shuffled order (a batch arrives in the order of the
// data source, not in key order), and a plain map of the same keys for the floor. Built once per
// process: the benchmark functions run several times while the library picks iteration counts.
struct SPointWorld {
  boost::shared_ptr<CFbdPointSubApi> ptrPointSub;
  std::vector<std::string> vecKeys;
  std::vector<double> vecValues;
  std::vector<int> vecStatuses;
  std::map<std::string, SPntInfo> mapFloor;

  explicit SPointWorld(int64_t nCount) {
    fbd_bench::ensureRunningApp();
    ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
    if (!ptrPointSub) std::abort();
    for (int64_t i = 0; i < nCount; ++i) {
      const SPointName stName = pointName(i);
      ptrPointSub->subscribePnt(stName.strFirst, stName.strSecond, stName.strThird);
      vecKeys.push_back(stName.key());
      mapFloor[stName.key()].addRef();
    }
    std::shuffle(vecKeys.begin(), vecKeys.end(), std::mt19937(42));
    vecValues.assign(vecKeys.size(), 1.5);
    vecStatuses.assign(vecKeys.size(), 1);
  }
};

SPointWorld& pointWorld() {
  static SPointWorld s_stWorld(fbd_bench::sizeFor(kPointCount));
  return s_stWorld;
}

void BM_PointBatchSet(benchmark::State& state) {
  SPointWorld& rWorld = pointWorld();
  for (auto _ : state) {
    rWorld.vecValues[0] += 1.0;
    benchmark::DoNotOptimize(rWorld.ptrPointSub->batchSetPntValAndSta(
        rWorld.vecKeys, rWorld.vecValues, rWorld.vecStatuses));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rWorld.vecKeys.size()));
}
BENCHMARK(BM_PointBatchSet)->Arg(kPointCount)->Unit(benchmark::kMillisecond);

void BM_PointSweep(benchmark::State& state) {
  SPointWorld& rWorld = pointWorld();
  for (auto _ : state) rWorld.ptrPointSub->checkPntTimeout();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rWorld.vecKeys.size()));
}
BENCHMARK(BM_PointSweep)->Arg(kPointCount)->Unit(benchmark::kMillisecond);

// The floor of both: one lookup and one store per key, in the batch's order, with one clock
// reading, in a map that nobody else uses and no lock.
void BM_PointMapLookupFloor(benchmark::State& state) {
  SPointWorld& rWorld = pointWorld();
  for (auto _ : state) {
    const long long llNowMs = getMonotonicMsec();
    for (size_t i = 0; i < rWorld.vecKeys.size(); ++i) {
      const auto itPnt = rWorld.mapFloor.find(rWorld.vecKeys[i]);
      if (itPnt == rWorld.mapFloor.end()) continue;
      itPnt->second.setValAndSta(rWorld.vecValues[i], rWorld.vecStatuses[i]);
      itPnt->second.setUpdateTime(llNowMs);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rWorld.vecKeys.size()));
}
BENCHMARK(BM_PointMapLookupFloor)->Arg(kPointCount)->Unit(benchmark::kMillisecond);

void BM_PointGet(benchmark::State& state) {
  SPointWorld& rWorld = pointWorld();
  size_t nNext = 0;
  double dValue = 0.0;
  int nStatus = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rWorld.ptrPointSub->getPntValAndSta(rWorld.vecKeys[nNext], dValue, nStatus));
    if (++nNext == rWorld.vecKeys.size()) nNext = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointGet)->Arg(kPointCount);

}  // namespace
