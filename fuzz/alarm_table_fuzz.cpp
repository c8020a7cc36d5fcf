// Alarm-table message sequences decoded from the input, run on a fresh table and on its plain
// model; every answer and every log record must agree.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "support/AlarmTableModelCheck.h"
#include "support/ModelChoices.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fbd_test::CByteChoices objChoices(pData, nSize);
  fbd_test::CAlarmTableModelCheck objCheck;
  fbd_fuzz::check(objCheck.readiness().empty(), objCheck.readiness());
  while (objChoices.more()) {
    const std::string strDiff = objCheck.step(objChoices);
    fbd_fuzz::check(strDiff.empty(), strDiff);
  }
  return 0;
}
