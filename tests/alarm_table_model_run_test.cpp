// The alarm table against its plain model over a long run of random messages, awkward ones
// included (unknown and repeated uuids, mixed domains, states outside the table, empty messages).
#include <gtest/gtest.h>

#include <iostream>

#include "support/AlarmTableModelCheck.h"
#include "support/ModelChoices.h"
#include "support/ModelRun.h"
#include "support/QuietConsoleLog.h"

namespace {

TEST(AlarmTableModelRun, EveryAnswerMatchesThePlainModel) {
  const fbd_test::SModelRun stRun = fbd_test::modelRun(20261227, 60000);
  SCOPED_TRACE(stRun.describe());
  fbd_test::quietConsoleLog();
  fbd_test::CAlarmTableModelCheck objCheck;
  ASSERT_EQ(objCheck.readiness(), "");
  fbd_test::CRandomChoices objChoices(stRun.ullSeed);
  for (long long llStep = 0; llStep < stRun.llOps; ++llStep) {
    ASSERT_EQ(objCheck.step(objChoices), "") << "step " << llStep;
  }
  std::cout << "alarm table: " << stRun.llOps << " operations, " << objCheck.comparisons()
            << " answers compared with the model\n";
}

}  // namespace
