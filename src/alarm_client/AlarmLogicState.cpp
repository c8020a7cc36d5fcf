#include "alarm_client/AlarmLogicState.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tqx_app {
namespace app_fbd {

namespace {

// A power of two, so that picking a stripe is a mask; 64 keeps contention between unrelated
// messages rare without much memory.
constexpr std::size_t kLogicStateStripeCount = 64;

// Each stripe on its own cache line, so that readers of different stripes do not share one.
struct alignas(64) SLogicStateStripe {
  std::mutex objMutex;
};

// The one piece of process-wide state besides the factories' locks and slots: the field's guard
// must be shared by every table and handle that may reach one message. std::mutex is constant-
// initialised, so the stripes are ready before any constructor of another object runs.
SLogicStateStripe g_arrLogicStateStripes[kLogicStateStripeCount];

std::mutex& stripeOf(const tqx_idlfile::SAlmInfoToAlmClt& objAlm) {
  // Messages are heap objects larger than 64 bytes: the low bits carry no information.
  const std::uintptr_t nAddress = reinterpret_cast<std::uintptr_t>(&objAlm);
  return g_arrLogicStateStripes[(nAddress >> 6) & (kLogicStateStripeCount - 1)].objMutex;
}

// state, confirmed, deleted, return state, after confirming, after delete-marking, style
constexpr SAlmLogicStateInfo kKnownStates[] = {
    {0, false, false, false, 1, 20, EN_FBD_ALARM_STYLE_ALARM},
    {1, true, false, false, 1, 21, EN_FBD_ALARM_STYLE_ALARM},
    {2, false, false, true, 3, 22, EN_FBD_ALARM_STYLE_RETURN},
    {3, true, false, true, 3, 23, EN_FBD_ALARM_STYLE_RETURN},
    {4, false, true, false, 4, 4, EN_FBD_ALARM_STYLE_CLOSED},
    {20, false, true, false, 21, 20, EN_FBD_ALARM_STYLE_ALARM},
    {21, true, true, false, 21, 21, EN_FBD_ALARM_STYLE_ALARM},
    {22, false, true, true, 23, 22, EN_FBD_ALARM_STYLE_RETURN},
    {23, true, true, true, 23, 23, EN_FBD_ALARM_STYLE_RETURN},
};

}  // namespace

int readAlmLogicState(const tqx_idlfile::SAlmInfoToAlmClt& objAlm) {
  std::lock_guard<std::mutex> objGuard(stripeOf(objAlm));
  return objAlm.logic_state();
}

void writeAlmLogicState(tqx_idlfile::SAlmInfoToAlmClt& objAlm, int nState) {
  std::lock_guard<std::mutex> objGuard(stripeOf(objAlm));
  objAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nState));
}

const SAlmLogicStateInfo* findAlmLogicState(int nState) {
  for (const SAlmLogicStateInfo& stInfo : kKnownStates) {
    if (stInfo.nState == nState) return &stInfo;
  }
  return nullptr;
}

}  // namespace app_fbd
}  // namespace tqx_app
