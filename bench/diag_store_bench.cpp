// The diagnostic-data store: storing and deleting a group of 10k modules (4 inputs, 4 outputs and
// 4 properties each), the debug answer of a 100-output diagram in stores of 1k and 1M outputs, and
// a value read and write through a value key.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdio>
#include <string>

#include "app_fbd/FbdDiagDataApi.h"
#include "idl_files/FbdDebug.pb.h"
#include "support/BenchSupport.h"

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

SFbdModKey moduleKey(const std::string& strPrefix, int nModule) {
  return {strPrefix + numbered("_diagram_%05d", nModule / kModulesPerDiagram),
          numbered("module_%05d", nModule)};
}

// The records of nModules modules of group nGroupId, numbered from nFirstModule; bFull adds the
// inputs (each wired to the previous module's output of the same port) and the properties.
SFbdGroupData makeGroupData(const std::string& strPrefix, int nGroupId, int nFirstModule,
                            int nModules, bool bFull) {
  SFbdGroupData stData;
  for (int nModule = nFirstModule; nModule < nFirstModule + nModules; ++nModule) {
    auto ptrInfo = boost::make_shared<SFbdModInfo>();
    ptrInfo->nModId = nModule;
    ptrInfo->nGroupId = nGroupId;
    ptrInfo->nModType = 3;
    ptrInfo->nExecOrder = nModule;
    ptrInfo->strModTypeName = "PID";
    ptrInfo->stModKey = moduleKey(strPrefix, nModule);
    stData.vecModInfo.push_back(ptrInfo);
    for (int nPort = 1; nPort <= kPortsPerModule; ++nPort) {
      auto ptrOutput = boost::make_shared<SFbdModOutput>();
      ptrOutput->stOutputKey.nOutPortIndex = nPort;
      ptrOutput->stOutputKey.stModKey = ptrInfo->stModKey;
      ptrOutput->objValue = SFbdNumericValue{1, 12.5 + nPort};
      stData.vecModOutput.push_back(ptrOutput);
      if (!bFull) continue;
      auto ptrInput = boost::make_shared<SFbdModInput>();
      ptrInput->stInputKey.nInPortIndex = nPort;
      ptrInput->stInputKey.stModKey = ptrInfo->stModKey;
      ptrInput->stSrcOutputKey.nOutPortIndex = nPort;
      ptrInput->stSrcOutputKey.stModKey = moduleKey(strPrefix, nModule > 0 ? nModule - 1 : 0);
      stData.vecModInput.push_back(ptrInput);
      auto ptrProperty = boost::make_shared<SFbdModProperty>();
      ptrProperty->stPropertyKey.strPropName = numbered("param_%d", nPort);
      ptrProperty->stPropertyKey.stModKey = ptrInfo->stModKey;
      ptrProperty->strValue = "0.75";
      stData.vecModProperty.push_back(ptrProperty);
    }
  }
  return stData;
}

SFbdGroupInfo groupInfo(int nGroupId) {
  SFbdGroupInfo stInfo;
  stInfo.Id = nGroupId;
  stInfo.BusinessType = 1;
  std::snprintf(stInfo.Name, sizeof stInfo.Name, "group_%d", nGroupId);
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
  SFbdModOutputKey stOutputKey;
  stOutputKey.nOutPortIndex = 1;
  stOutputKey.stModKey = moduleKey("debug", 0);
  SFbdValueKey stValueKey;
  if (rWorld.ptrStore->getValKeyByModOutput(stOutputKey, stValueKey) != 0) std::abort();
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
  objRequest.set_sdiagramname(moduleKey("debug", 0).strDiagramName);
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
