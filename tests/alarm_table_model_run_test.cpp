// The alarm table against its plain model over a long run of random messages, awkward ones
// included (unknown and repeated uuids, mixed domains, states outside the table, empty messages).
#include "support/AlarmTableModelCheck.h"
#include "support/ModelRun.h"

namespace {

TEST(AlarmTableModelRun, EveryAnswerMatchesThePlainModel) {
  fbd_test::runModelCheck<fbd_test::CAlarmTableModelCheck>("alarm table", 20261227, 60000);
}

}  // namespace
