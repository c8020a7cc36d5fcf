// The point cache against a plain model: the same random operations on both, every answer compared.
#include "support/ModelRun.h"
#include "support/PointCacheModelCheck.h"

namespace {

TEST(PointCacheModelRun, EveryAnswerMatchesThePlainModel) {
  fbd_test::runModelCheck<fbd_test::CPointCacheModelCheck>("point cache", 20261226, 100000);
}

}  // namespace
