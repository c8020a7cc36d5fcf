// The alarm style of a handle, read through the race-free logic-state access: alone, and while a
// writer changes the logic state of the very message (as confirmations and full synchronisations
// do to alarms that handles share).
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <thread>

#include "alarm_client/AlarmLogicState.h"
#include "app_fbd/FbdAlarmInfo.h"
#include "support/AlarmData.h"

namespace {

using tqx_app::app_fbd::SFbdAlarmInfo;

void BM_AlarmStyle(benchmark::State& state) {
  auto ptrAlm = boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
  fbd_bench::fillAlarm(ptrAlm.get(), 1, 1);
  const SFbdAlarmInfo stHandle(ptrAlm);
  for (auto _ : state) benchmark::DoNotOptimize(stHandle.getAlarmStyle());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlarmStyle);

void BM_AlarmStyleBesideWriter(benchmark::State& state) {
  auto ptrAlm = boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
  fbd_bench::fillAlarm(ptrAlm.get(), 1, 1);
  const SFbdAlarmInfo stHandle(ptrAlm);
  std::atomic<bool> bStop{false};
  // Turns the alarm between its unconfirmed and returned form without pause.
  std::thread objWriter([&] {
    int nState = 0;
    while (!bStop.load(std::memory_order_relaxed)) {
      nState = nState == 0 ? 2 : 0;
      tqx_app::app_fbd::writeAlmLogicState(*ptrAlm, nState);
    }
  });
  for (auto _ : state) benchmark::DoNotOptimize(stHandle.getAlarmStyle());
  bStop = true;
  objWriter.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlarmStyleBesideWriter)->UseRealTime();

}  // namespace
