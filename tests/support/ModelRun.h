#pragma once

// The length and seed of a model-based run. CI uses the fixed defaults of each test; a longer or
// different run by hand:
//   APP_FBD_MODEL_OPS=5000000 APP_FBD_MODEL_SEED=12345 build/debug/tests/point_cache_model_run_test
// Every failure message names the seed and the step, so a run can be repeated exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/ModelChoices.h"
#include "support/QuietConsoleLog.h"

namespace fbd_test {

struct SModelRun {
  uint64_t ullSeed;
  long long llOps;

  std::string describe() const {
    return "seed " + std::to_string(ullSeed) + " (APP_FBD_MODEL_SEED), " + std::to_string(llOps) +
           " operations (APP_FBD_MODEL_OPS)";
  }
};

inline SModelRun modelRun(uint64_t ullDefaultSeed, long long llDefaultOps) {
  SModelRun stRun{ullDefaultSeed, llDefaultOps};
  if (const char* szSeed = std::getenv("APP_FBD_MODEL_SEED")) {
    stRun.ullSeed = std::strtoull(szSeed, nullptr, 10);
  }
  if (const char* szOps = std::getenv("APP_FBD_MODEL_OPS")) {
    stRun.llOps = std::strtoll(szOps, nullptr, 10);
  }
  return stRun;
}

// Runs a model check (a CModelCheck of support/ModelCheck.h, such as CPointCacheModelCheck) for the
// configured number of random steps; stops at the first difference, naming seed and step.
template <class TCheck>
void runModelCheck(const char* szName, uint64_t ullDefaultSeed, long long llDefaultOps) {
  const SModelRun stRun = modelRun(ullDefaultSeed, llDefaultOps);
  SCOPED_TRACE(stRun.describe());
  quietConsoleLog();
  TCheck objCheck;
  ASSERT_EQ(objCheck.readiness(), "");
  CRandomChoices objChoices(stRun.ullSeed);
  for (long long llStep = 0; llStep < stRun.llOps; ++llStep) {
    ASSERT_EQ(objCheck.step(objChoices), "") << "step " << llStep;
  }
  ASSERT_EQ(objCheck.compareAll(), "");
  std::cout << szName << ": " << stRun.llOps << " operations, " << objCheck.comparisons()
            << " answers compared with the model\n";
}

}  // namespace fbd_test
