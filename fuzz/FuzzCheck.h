#pragma once

// What every fuzz target shares: a failed check prints what differed and aborts, so libFuzzer keeps
// the input; the platform logger writes to no console (the records can be captured all the same).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ModelChoices.h"
#include "support/QuietConsoleLog.h"

namespace fbd_fuzz {

[[noreturn]] inline void fail(const std::string& strWhat) {
  std::fprintf(stderr, "fuzz check failed: %s\n", strWhat.c_str());
  std::abort();
}

inline void check(bool bHolds, const std::string& strWhat) {
  if (!bHolds) fail(strWhat);
}

// Call once, before the first record.
inline void silenceConsoleLog() { fbd_test::quietConsoleLog(); }

// One fuzz input as a run of a model check (a CModelCheck, tests/support/ModelCheck.h): the input's
// bytes are the choices, every step must agree with the model.
template <class TCheck>
int fuzzModelCheck(const uint8_t* pData, size_t nSize) {
  fbd_test::CByteChoices objChoices(pData, nSize);
  TCheck objCheck;
  const std::string strReadiness = objCheck.readiness();
  check(strReadiness.empty(), strReadiness);
  while (objChoices.more()) {
    const std::string strDiff = objCheck.step(objChoices);
    check(strDiff.empty(), strDiff);
  }
  const std::string strDiff = objCheck.compareAll();
  check(strDiff.empty(), strDiff);
  return 0;
}

}  // namespace fbd_fuzz
