#pragma once

#include <cstdint>
#include <functional>

// Test and demo control of the OS layer stand-in. Never included by the library.
namespace tqx_os {
namespace os_control {

// From now on queryUnbiasedInterruptTime reports ull100ns (units of 100 ns) until the time is
// advanced, set again or the system clock is restored.
void setTestInterruptTime(uint64_t ull100ns);

// Moves the test time forward by ull100ns; switches to the test time at 0 first when the system
// clock was in use.
void advanceTestInterruptTime(uint64_t ull100ns);

// queryUnbiasedInterruptTime reads the system's monotonic clock again (the default).
void useSystemInterruptTime();

// A non-empty fnHook is called with the duration of every later sleepMsec instead of sleeping; an
// empty one restores real sleeping (the default). The hook runs on the sleeping thread.
void setSleepHook(std::function<void(uint32_t)> fnHook);

}  // namespace os_control
}  // namespace tqx_os
