// The intelligent-alarm table against its plain model over a long run of random messages, awkward
// ones included (raw uuids linked twice, repeated intelligent alarms, mixed domains, states the
// table does not set, empty messages, empty and NUL-bearing uuids).
#include "support/ItlAlmTableModelCheck.h"
#include "support/ModelRun.h"

namespace {

TEST(ItlAlmTableModelRun, EveryAnswerMatchesThePlainModel) {
  fbd_test::runModelCheck<fbd_test::CItlAlmTableModelCheck>("intelligent-alarm table", 20261228,
                                                            60000);
}

}  // namespace
