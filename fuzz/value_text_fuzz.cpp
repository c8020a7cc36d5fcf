// The value text of an output over arbitrary doubles, texts, time stamps and held types, against a
// rendering done by hand in the C locale. Runs in UTC (set before the first rendering), so the
// shown time is the stamp's own. Each rendering runs in the C locale or, where the machine can
// provide them, on a thread locale whose decimal point is a comma or two bytes.
#include <boost/make_shared.hpp>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "ValueTextReference.h"
#include "app_fbd/FbdDiagDataStruct.h"
#include "idl_files/AlarmClient.pb.h"
#include "support/LogCapture.h"
#include "support/ModelChoices.h"
#include "support/NumericLocale.h"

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

struct SExpected {
  bool bKnown;
  int nValid;
  std::string strText;
  std::string strLogText;  // the one ERROR record, or empty for none
};

const char* const kUnknownLog = "getValueString()： 未知数据类型，检查程序！";

SExpected fill(SFbdModOutput& stOutput, fbd_test::CChoices& rChoices, const uint8_t* pData,
               size_t nSize) {
  const int nValid = fbd_test::awkwardInt(rChoices);
  switch (rChoices.below(6)) {
    case 0: {
      SFbdNumericValue stValue;
      stValue.nValid = nValid;
      stValue.dValue = fbd_test::awkwardDouble(rChoices);
      stOutput.objValue = stValue;
      return {true, nValid, fbd_fuzz::expectedNumber(stValue.dValue), ""};
    }
    case 1: {
      SFbdStringValue stValue;
      stValue.nValid = nValid;
      stValue.strValue.assign(reinterpret_cast<const char*>(pData), nSize);
      stOutput.objValue = stValue;
      return {true, nValid, stValue.strValue, ""};
    }
    case 2: {
      SFbdAlarmValue stValue;
      stValue.nValid = nValid;
      const uint32_t nCount = rChoices.below(5);
      long long llLastStamp = -1;
      for (uint32_t i = 0; i < nCount; ++i) {
        if (rChoices.chance(4)) {
          stValue.vecAlarm.emplace_back();  // a null handle: time stamp -1
          llLastStamp = -1;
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
        llLastStamp = nPick < 9 ? arrStamps[nPick] : static_cast<long long>(rChoices.bits64());
        stValue.vecAlarm.push_back(alarmAt(llLastStamp));
      }
      stOutput.objValue = stValue;
      std::string strText = std::to_string(nCount) + " , ";
      if (nCount == 0) return {true, nValid, strText + "null", ""};
      const std::string strTime = fbd_fuzz::expectedTime(llLastStamp);
      if (!strTime.empty()) return {true, nValid, strText + strTime, ""};
      return {
          true, nValid, strText + "out of range",
          "getValueString()： 告警时间超出可显示范围，time_stamp = " + std::to_string(llLastStamp)};
    }
    case 3:
      stOutput.objValue = nValid;  // a type the text does not know
      return {false, 2, "unknown", kUnknownLog};
    case 4:
      stOutput.objValue = std::string(reinterpret_cast<const char*>(pData), nSize);
      return {false, 2, "unknown", kUnknownLog};
    default:
      stOutput.objValue = boost::any();
      return {false, 2, "unknown", kUnknownLog};
  }
}

// The locales a rendering may run in: the C locale first, then those of another decimal point that
// the machine can provide.
std::vector<locale_t>& renderingLocales() {
  // Never destroyed: the locales stay in use until the process is gone.
  static std::vector<locale_t>* s_pLocales = new std::vector<locale_t>;
  return *s_pLocales;
}

void buildRenderingLocales() {
  renderingLocales().push_back(LC_GLOBAL_LOCALE);
  const std::pair<const char*, const char*> arrForeign[] = {{"de_DE", ","}, {"ps_AF", "\xD9\xAB"}};
  for (const auto& [szSource, szDecimalPoint] : arrForeign) {
    std::string strWhyMissing;
    const std::string strName = fbd_test::numericLocale(szSource, szDecimalPoint, strWhyMissing);
    const locale_t objLocale =
        strName.empty() ? static_cast<locale_t>(0) : fbd_test::lookUpLocale([&] {
          return newlocale(LC_NUMERIC_MASK, strName.c_str(), duplocale(LC_GLOBAL_LOCALE));
        });
    if (objLocale == static_cast<locale_t>(0)) {
      std::fprintf(stderr, "value_text_fuzz: rendering without %s: %s\n", szSource,
                   strWhyMissing.c_str());
      continue;
    }
    renderingLocales().push_back(objLocale);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::renderInUtc();
  fbd_fuzz::silenceConsoleLog();
  buildRenderingLocales();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static fbd_test::CLogCapture s_objCapture;
  s_objCapture.clear();
  fbd_test::CByteChoices objChoices(pData, nSize);
  SFbdModOutput stOutput;
  const SExpected stExpected = fill(stOutput, objChoices, pData, nSize);
  int nValid = -12345;
  std::string strText = "previous";
  // The expectation was worked out in the C locale; the rendering may run in another.
  const std::vector<locale_t>& vecLocales = renderingLocales();
  const locale_t objPrevious =
      uselocale(vecLocales[objChoices.below(static_cast<uint32_t>(vecLocales.size()))]);
  const bool bKnown = stOutput.getValueString(nValid, strText);
  uselocale(objPrevious);
  fbd_fuzz::check(bKnown == stExpected.bKnown, "known type");
  fbd_fuzz::check(nValid == stExpected.nValid, "validity code");
  fbd_fuzz::check(strText == stExpected.strText,
                  "text \"" + strText + "\", expected \"" + stExpected.strText + "\"");
  const std::vector<fbd_test::SCapturedRecord> vecRecords = s_objCapture.records();
  if (stExpected.strLogText.empty()) {
    fbd_fuzz::check(vecRecords.empty(), "a known value was logged");
  } else {
    fbd_fuzz::check(vecRecords.size() == 1 && vecRecords[0].nLevel == 40000 &&
                        vecRecords[0].strText == stExpected.strLogText,
                    "expected one ERROR \"" + stExpected.strLogText + "\"");
  }
  return 0;
}
