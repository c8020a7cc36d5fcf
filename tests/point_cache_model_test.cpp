// The point cache against a plain model: the same random operations on both, every answer compared.
#include <gtest/gtest.h>

#include <iostream>

#include "support/ModelChoices.h"
#include "support/ModelRun.h"
#include "support/QuietConsoleLog.h"
#include "support/PointCacheModelCheck.h"

namespace {

// Drives the point cache and a plain model through the same seeded random steps and stops at the
// first difference, reporting its step number and the run's description. An empty string means
// agreement. After the last step compareAll makes a closing comparison, and the counts are
// printed.
TEST(PointCacheModel, EveryAnswerMatchesThePlainModel) {
  const fbd_test::SModelRun stRun = fbd_test::modelRun(20261226, 100000);
  SCOPED_TRACE(stRun.describe());
  fbd_test::quietConsoleLog();
  fbd_test::CPointCacheModelCheck objCheck;
  ASSERT_EQ(objCheck.readiness(), "");
  fbd_test::CRandomChoices objChoices(stRun.ullSeed);
  for (long long llStep = 0; llStep < stRun.llOps; ++llStep) {
    const std::string strDiff = objCheck.step(objChoices);
    ASSERT_EQ(strDiff, "") << "step " << llStep;
  }
  ASSERT_EQ(objCheck.compareAll(), "");
  std::cout << "point cache: " << stRun.llOps << " operations, " << objCheck.comparisons()
            << " answers compared with the model\n";
}

}  // namespace
