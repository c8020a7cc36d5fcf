// The value text of an output over arbitrary doubles, texts, time stamps and held types, against a
// rendering done by hand. Runs in UTC (set before the first rendering), so the shown time is the
// stamp's own.
#include <boost/make_shared.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ValueTextReference.h"
#include "app_fbd/FbdDiagDataStruct.h"
#include "idl_files/AlarmClient.pb.h"
#include "support/LogCapture.h"
#include "support/ModelChoices.h"

namespace {

using tqx_app::app_fbd::SFbdAlarmInfo;
using tqx_app::app_fbd::SFbdAlarmValue;
using tqx_app::app_fbd::SFbdModOutput;
using tqx_app::app_fbd::SFbdNumericValue;
using tqx_app::app_fbd::SFbdStringValue;

SFbdAlarmInfo alarmAt(long long llStampMs) {
  auto ptrMessage = boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
  ptrMessage->set_time_stamp(llStampMs);
  return SFbdAlarmInfo(ptrMessage);
}

// A value of a kind the choices pick: a number, the input's bytes as a text, alarms at awkward time
// stamps (null handles among them), or a value the text does not know.
void fill(SFbdModOutput& stOutput, fbd_test::CChoices& rChoices, const uint8_t* pData,
          size_t nSize) {
  const int nValid = fbd_test::awkwardInt(rChoices);
  switch (rChoices.below(6)) {
    case 0: {
      SFbdNumericValue stValue;
      stValue.nValid = nValid;
      stValue.dValue = fbd_test::awkwardDouble(rChoices);
      stOutput.objValue = stValue;
      return;
    }
    case 1: {
      SFbdStringValue stValue;
      stValue.nValid = nValid;
      stValue.strValue.assign(reinterpret_cast<const char*>(pData), nSize);
      stOutput.objValue = stValue;
      return;
    }
    case 2: {
      SFbdAlarmValue stValue;
      stValue.nValid = nValid;
      const uint32_t nCount = rChoices.below(5);
      for (uint32_t i = 0; i < nCount; ++i) {
        if (rChoices.chance(4)) {
          stValue.vecAlarm.emplace_back();  // a null handle: time stamp -1
          continue;
        }
        static const long long arrStamps[] = {0,
                                              -1,
                                              1706660100250LL,
                                              -17987443200000LL,
                                              -17987443200001LL,
                                              253402300799999LL,
                                              253402300800000LL,
                                              INT64_MIN,
                                              INT64_MAX};
        const uint32_t nPick = rChoices.below(10);
        stValue.vecAlarm.push_back(
            alarmAt(nPick < 9 ? arrStamps[nPick] : static_cast<long long>(rChoices.bits64())));
      }
      stOutput.objValue = stValue;
      return;
    }
    case 3:
      stOutput.objValue = nValid;  // a type the text does not know
      return;
    case 4:
      stOutput.objValue = std::string(reinterpret_cast<const char*>(pData), nSize);
      return;
    default:
      stOutput.objValue = boost::any();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::renderInUtc();
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static fbd_test::CLogCapture s_objCapture;
  s_objCapture.clear();
  fbd_test::CByteChoices objChoices(pData, nSize);
  SFbdModOutput stOutput;
  fill(stOutput, objChoices, pData, nSize);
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
