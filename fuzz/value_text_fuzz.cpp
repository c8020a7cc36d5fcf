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

std::string expectedNumber(double dValue) {
  std::vector<char> vecBuffer(static_cast<size_t>(std::snprintf(nullptr, 0, "%f", dValue)) + 1);
  std::snprintf(vecBuffer.data(), vecBuffer.size(), "%f", dValue);
  std::string strText(vecBuffer.data());
  while (!strText.empty() && strText.back() == '0') strText.pop_back();
  if (!strText.empty() && strText.back() == '.') strText.pop_back();
  return strText;
}

long long floorDiv(long long llValue, long long llDivisor) {
  const long long llQuotient = llValue / llDivisor;
  return llQuotient * llDivisor > llValue ? llQuotient - 1 : llQuotient;
}

// The proleptic Gregorian date of a day count since 1970-01-01.
void civilFromDays(long long llDays, long long& llYear, unsigned& nMonth, unsigned& nDay) {
  llDays += 719468;
  const long long llEra = floorDiv(llDays, 146097);
  const unsigned nDayOfEra = static_cast<unsigned>(llDays - llEra * 146097);
  const unsigned nYearOfEra =
      (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
  const unsigned nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
  const unsigned nMonthIndex = (5 * nDayOfYear + 2) / 153;
  nDay = nDayOfYear - (153 * nMonthIndex + 2) / 5 + 1;
  nMonth = nMonthIndex < 10 ? nMonthIndex + 3 : nMonthIndex - 9;
  llYear = static_cast<long long>(nYearOfEra) + llEra * 400 + (nMonth <= 2 ? 1 : 0);
}

// "%Y%m%d-%H:%M:%S" of a UTC stamp, milliseconds dropped toward the past; empty outside the years
// 1400 to 9999.
std::string expectedTime(long long llStampMs) {
  const long long llSeconds = floorDiv(llStampMs, 1000);
  const long long llDays = floorDiv(llSeconds, 86400);
  const long long llSecondOfDay = llSeconds - llDays * 86400;
  long long llYear = 0;
  unsigned nMonth = 0;
  unsigned nDay = 0;
  civilFromDays(llDays, llYear, nMonth, nDay);
  if (llYear < 1400 || llYear > 9999) return "";
  char szText[32];
  std::snprintf(szText, sizeof(szText), "%04lld%02u%02u-%02lld:%02lld:%02lld", llYear, nMonth, nDay,
                llSecondOfDay / 3600, llSecondOfDay / 60 % 60, llSecondOfDay % 60);
  return szText;
}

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
      return {true, nValid, expectedNumber(stValue.dValue), ""};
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
      const std::string strTime = expectedTime(llLastStamp);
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "UTC", 1);
  tzset();
  fbd_fuzz::silenceConsoleLog();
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
  const bool bKnown = stOutput.getValueString(nValid, strText);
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
