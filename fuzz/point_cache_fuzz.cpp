// Operation sequences decoded from the input, run on the point cache and on its plain model; every
// answer must agree.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "support/ModelChoices.h"
#include "support/PointCacheModelCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fbd_test::CByteChoices objChoices(pData, nSize);
  fbd_test::CPointCacheModelCheck objCheck;
  fbd_fuzz::check(objCheck.readiness().empty(), objCheck.readiness());
  while (objChoices.more()) {
    const std::string strDiff = objCheck.step(objChoices);
    fbd_fuzz::check(strDiff.empty(), strDiff);
  }
  const std::string strDiff = objCheck.compareAll();
  fbd_fuzz::check(strDiff.empty(), strDiff);
  return 0;
}
