// Operation sequences decoded from the input, run on the point cache and on its plain model; every
// answer must agree.
#include "FuzzCheck.h"
#include "support/PointCacheModelCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  return fbd_fuzz::fuzzModelCheck<fbd_test::CPointCacheModelCheck>(pData, nSize);
}
