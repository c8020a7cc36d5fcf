#include "os_api/OsApi.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "os_api/OsControl.h"

namespace tqx_os {
namespace {

std::atomic<bool> g_bTestTimeInUse{false};
std::atomic<uint64_t> g_ullTestTime100ns{0};

std::mutex g_objSleepHookMutex;
std::function<void(uint32_t)> g_fnSleepHook;  // guarded by g_objSleepHookMutex

// CLOCK_MONOTONIC stops while the machine is suspended, as the unbiased interrupt time does.
uint64_t readSystemInterruptTime() {
  timespec stNow{};
  clock_gettime(CLOCK_MONOTONIC, &stNow);
  return static_cast<uint64_t>(stNow.tv_sec) * 10000000u +
         static_cast<uint64_t>(stNow.tv_nsec) / 100u;
}

}  // namespace

bool queryUnbiasedInterruptTime(uint64_t* pullUnbiasedTime) {
  if (pullUnbiasedTime == nullptr) return false;
  *pullUnbiasedTime =
      g_bTestTimeInUse.load() ? g_ullTestTime100ns.load() : readSystemInterruptTime();
  return true;
}

void sleepMsec(uint32_t nMilliseconds) {
  std::function<void(uint32_t)> fnHook;
  {
    std::lock_guard<std::mutex> objLock(g_objSleepHookMutex);
    fnHook = g_fnSleepHook;
  }
  // The hook runs without the lock, so it may itself set another hook.
  if (fnHook) {
    fnHook(nMilliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

namespace os_control {

void setTestInterruptTime(uint64_t ull100ns) {
  g_ullTestTime100ns.store(ull100ns);
  g_bTestTimeInUse.store(true);
}

void advanceTestInterruptTime(uint64_t ull100ns) {
  if (!g_bTestTimeInUse.exchange(true)) g_ullTestTime100ns.store(0);
  g_ullTestTime100ns.fetch_add(ull100ns);
}

void useSystemInterruptTime() { g_bTestTimeInUse.store(false); }

void setSleepHook(std::function<void(uint32_t)> fnHook) {
  std::lock_guard<std::mutex> objLock(g_objSleepHookMutex);
  g_fnSleepHook = std::move(fnHook);
}

}  // namespace os_control
}  // namespace tqx_os
