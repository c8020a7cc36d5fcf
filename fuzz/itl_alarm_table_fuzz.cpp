// Intelligent-alarm message sequences decoded from the input, run on a fresh table and on its
// plain model; every answer and every log record must agree.
#include "FuzzCheck.h"
#include "support/ItlAlmTableModelCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  return fbd_fuzz::fuzzModelCheck<fbd_test::CItlAlmTableModelCheck>(pData, nSize);
}
