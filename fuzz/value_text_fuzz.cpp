// The value text of an output over arbitrary doubles, texts, time stamps and held types, against a
// rendering done by hand. Runs in UTC (set before the first rendering), so the shown time is the
// stamp's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ValueTextReference.h"
#include "app_fbd/FbdDiagDataStruct.h"
#include "support/LogCapture.h"
#include "support/ModelChoices.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::renderInUtc();
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static fbd_test::CLogCapture s_objCapture;
  s_objCapture.clear();
  fbd_test::CByteChoices objChoices(pData, nSize);
  tqx_app::app_fbd::SFbdModOutput stOutput;
  fbd_fuzz::fillAwkwardValue(stOutput, objChoices,
                             std::string(reinterpret_cast<const char*>(pData), nSize));
  const fbd_fuzz::SRendering stExpected = fbd_fuzz::expectedRendering(stOutput);
  int nValid = -12345;
  std::string strText = "previous";
  const bool bKnown = stOutput.getValueString(nValid, strText);
  fbd_fuzz::check(bKnown == stExpected.bKnown, "known type");
  fbd_fuzz::check(nValid == stExpected.nValid, "validity code");
  fbd_fuzz::check(strText == stExpected.strText,
                  "text \"" + strText + "\", expected \"" + stExpected.strText + "\"");
  std::vector<fbd_test::SExpectedRecord> vecExpected;
  if (!stExpected.strLogText.empty()) {
    vecExpected.push_back({log4cplus::ERROR_LOG_LEVEL, stExpected.strLogText});
  }
  const std::string strLogDifference = fbd_test::logDifference(s_objCapture, vecExpected);
  fbd_fuzz::check(strLogDifference.empty(), strLogDifference);
  return 0;
}
