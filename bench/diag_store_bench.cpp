// The diagnostic-data store: storing and deleting a group of 10k modules (4 inputs, 4 outputs and
// 4 properties each), the debug answer of a 100-output diagram in stores of 1k and 1M outputs, and
// a value read and write through a value key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app_fbd/FbdDiagDataApi.h"
#include "idl_files/FbdDebug.pb.h"
#include "support/BenchSupport.h"
#include "support/Builders.h"

namespace {

using namespace tqx_app::app_fbd;

constexpr int kPortsPerModule = 4;
// 25 modules of 4 outputs: the 100-output diagram of the debug answer.
constexpr int kModulesPerDiagram = 25;
constexpr int kInsertGroupId = 1;
constexpr int kDebugGroupIdBase = 100;

std::string numbered(const char* pszFormat, int nNumber) {
  char szText[32];
  std::snprintf(szText, sizeof szText, pszFormat, nNumber);
  return szText;
}

// The diagram and instance of module nModule.
std::string diagramOf(const std::string& strPrefix, int nModule) {
  return strPrefix + numbered("_diagram_%05d", nModule / kModulesPerDiagram);
}
std::string instanceOf(int nModule) { return numbered("module_%05d", nModule); }

// The records of nModules modules of group nGroupId, numbered from nFirstModule; bFull adds the
// inputs (each wired to the previous module's output of the same port) and the properties.
SFbdGroupData makeGroupData(const std::string& strPrefix, int nGroupId, int nFirstModule,
                            int nModules, bool bFull) {
  SFbdGroupData stData;
  for (int nModule = nFirstModule; nModule < nFirstModule + nModules; ++nModule) {
    const std::string strDiagram = diagramOf(strPrefix, nModule);
    const std::string strInstance = instanceOf(nModule);
    auto ptrInfo = fbd_test::modInfo(nGroupId, strDiagram, strInstance);
    ptrInfo->nModId = nModule;
    ptrInfo->nModType = 3;
    ptrInfo->nExecOrder = nModule;
    ptrInfo->strModTypeName = "PID";
    stData.vecModInfo.push_back(ptrInfo);
    const int nSource = nModule > 0 ? nModule - 1 : 0;
    for (int nPort = 1; nPort <= kPortsPerModule; ++nPort) {
      auto ptrOutput = fbd_test::modOutput(fbd_test::outputKey(strDiagram, strInstance, nPort));
      ptrOutput->objValue = fbd_test::numericValue(1, 12.5 + nPort);
      stData.vecModOutput.push_back(ptrOutput);
      if (!bFull) continue;
      stData.vecModInput.push_back(fbd_test::modInput(
          fbd_test::inputKey(strDiagram, strInstance, nPort),
          fbd_test::outputKey(diagramOf(strPrefix, nSource), instanceOf(nSource), nPort)));
      stData.vecModProperty.push_back(fbd_test::modProperty(
          fbd_test::propKey(strDiagram, strInstance, numbered("param_%d", nPort)), "0.75"));
    }
  }
  return stData;
}

SFbdGroupInfo groupInfo(int nGroupId) {
  SFbdGroupInfo stInfo = fbd_test::groupInfo(nGroupId, numbered("group_%d", nGroupId));
  stInfo.BusinessType = 1;
  std::snprintf(stInfo.Desc, sizeof stInfo.Desc, "boiler control");
  return stInfo;
}

// The process's one store. The debug stores grow in it, after the group benchmarks have run and
// deleted their group again; they hold module infos and outputs only, since the debug answer reads
// nothing else.
struct SDiagWorld {
  boost::shared_ptr<CFbdDiagDataApi> ptrStore;
  int nDebugOutputs = 0;

  SDiagWorld() {
    fbd_bench::ensureRunningApp();
    ptrStore = getFbdDiagDataApi();
    if (!ptrStore) std::abort();
  }

  void growDebugStoreTo(int nOutputs) {
    constexpr int kModulesPerGroup = 10000;
    while (nDebugOutputs < nOutputs) {
      const int nFirstModule = nDebugOutputs / kPortsPerModule;
      const int nModules = std::min(kModulesPerGroup, (nOutputs - nDebugOutputs) / kPortsPerModule);
      const int nGroupId = kDebugGroupIdBase + nFirstModule / kModulesPerGroup;
      ptrStore->insertAllDataByGroup(
          groupInfo(nGroupId), makeGroupData("debug", nGroupId, nFirstModule, nModules, false));
      nDebugOutputs += nModules * kPortsPerModule;
    }
  }
};

SDiagWorld& diagWorld() {
  static SDiagWorld s_stWorld;
  return s_stWorld;
}

int64_t groupModules() { return fbd_bench::sizeFor(10000); }

void BM_InsertGroup(benchmark::State& state) {
  CFbdDiagDataApi& rStore = *diagWorld().ptrStore;
  const SFbdGroupInfo stInfo = groupInfo(kInsertGroupId);
  const SFbdGroupData stData =
      makeGroupData("insert", kInsertGroupId, 0, static_cast<int>(groupModules()), true);
  for (auto _ : state) {
    const auto tpStart = std::chrono::steady_clock::now();
    rStore.insertAllDataByGroup(stInfo, stData);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
    rStore.deleteAllDataByGroup(kInsertGroupId);
  }
  state.SetItemsProcessed(state.iterations() * groupModules());
}
BENCHMARK(BM_InsertGroup)
    ->Arg(10000)
    ->ArgName("modules")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DeleteGroup(benchmark::State& state) {
  CFbdDiagDataApi& rStore = *diagWorld().ptrStore;
  const SFbdGroupInfo stInfo = groupInfo(kInsertGroupId);
  const SFbdGroupData stData =
      makeGroupData("insert", kInsertGroupId, 0, static_cast<int>(groupModules()), true);
  for (auto _ : state) {
    rStore.insertAllDataByGroup(stInfo, stData);
    const auto tpStart = std::chrono::steady_clock::now();
    rStore.deleteAllDataByGroup(kInsertGroupId);
    state.SetIterationTime(fbd_bench::secondsSince(tpStart));
  }
  state.SetItemsProcessed(state.iterations() * groupModules());
}
BENCHMARK(BM_DeleteGroup)
    ->Arg(10000)
    ->ArgName("modules")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A key obtained once, then used for every read or write, as a diagram module does.
SFbdValueKey valueKey() {
  SDiagWorld& rWorld = diagWorld();
  rWorld.growDebugStoreTo(1000);
  SFbdValueKey stValueKey;
  if (rWorld.ptrStore->getValKeyByModOutput(
          fbd_test::outputKey(diagramOf("debug", 0), instanceOf(0), 1), stValueKey) != 0) {
    std::abort();
  }
  return stValueKey;
}

void BM_ValueGetByKey(benchmark::State& state) {
  CFbdDiagDataApi& rStore = *diagWorld().ptrStore;
  const SFbdValueKey stValueKey = valueKey();
  SFbdNumericValue stValue;
  for (auto _ : state) benchmark::DoNotOptimize(rStore.getNumericValByKey(stValueKey, stValue));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValueGetByKey);

void BM_ValueSetByKey(benchmark::State& state) {
  CFbdDiagDataApi& rStore = *diagWorld().ptrStore;
  const SFbdValueKey stValueKey = valueKey();
  SFbdNumericValue stValue{1, 0.0};
  for (auto _ : state) {
    stValue.dValue += 1.0;
    benchmark::DoNotOptimize(rStore.setNumericValByKey(stValueKey, stValue));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValueSetByKey);

void BM_DebugResponse(benchmark::State& state) {
  SDiagWorld& rWorld = diagWorld();
  rWorld.growDebugStoreTo(static_cast<int>(fbd_bench::sizeFor(state.range(0))));
  tqx_idlfile::SFBDDebugRequest objRequest;
  objRequest.set_ngroupid(kDebugGroupIdBase);
  objRequest.set_sdiagramname(diagramOf("debug", 0));
  tqx_idlfile::SFBDDebugResponse objResponse;
  for (auto _ : state) {
    objResponse.Clear();
    rWorld.ptrStore->getDebugResponse(objRequest, objResponse);
  }
  if (objResponse.vecblock_size() != kModulesPerDiagram * kPortsPerModule) std::abort();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebugResponse)->Arg(1000)->Arg(1000000)->ArgName("outputs");

}  // namespace
