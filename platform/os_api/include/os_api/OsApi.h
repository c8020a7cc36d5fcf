#pragma once

#include <cstdint>

// The operating-system calls the library needs beyond the C++ runtime: the unbiased interrupt time
// and a pause of the calling thread.
namespace tqx_os {

// Writes the interrupt time in units of 100 ns to *pullUnbiasedTime and returns true. The time
// never decreases, is the same for every thread of the process and does not advance while the
// machine is suspended. Returns false and writes nothing when pullUnbiasedTime is null.
bool queryUnbiasedInterruptTime(uint64_t* pullUnbiasedTime);

// Suspends the calling thread for at least nMilliseconds.
void sleepMsec(uint32_t nMilliseconds);

}  // namespace tqx_os
