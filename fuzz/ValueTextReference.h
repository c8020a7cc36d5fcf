#pragma once

// The value text of an output worked out by hand, for the fuzz targets that check it: a number as
// printf's "%f" in the C locale without trailing zeros and point, an alarm time as
// "%Y%m%d-%H:%M:%S" of the UTC stamp (the targets run in UTC); and the awkward values those targets
// store.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app_fbd/FbdDiagDataStruct.h"
#include "support/Builders.h"
#include "support/ModelChoices.h"

namespace fbd_fuzz {

// Call from LLVMFuzzerInitialize, before the first rendering of an alarm time fixes the zone.
inline void renderInUtc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

// Worked out in the locale in force: the targets call it while the C locale is.
inline std::string expectedNumber(double dValue) {
  std::vector<char> vecBuffer(static_cast<size_t>(std::snprintf(nullptr, 0, "%f", dValue)) + 1);
  std::snprintf(vecBuffer.data(), vecBuffer.size(), "%f", dValue);
  std::string strText(vecBuffer.data());
  while (!strText.empty() && strText.back() == '0') strText.pop_back();
  if (!strText.empty() && strText.back() == '.') strText.pop_back();
  return strText;
}

inline long long floorDiv(long long llValue, long long llDivisor) {
  const long long llQuotient = llValue / llDivisor;
  return llQuotient * llDivisor > llValue ? llQuotient - 1 : llQuotient;
}

// The proleptic Gregorian date of a day count since 1970-01-01.
inline void civilFromDays(long long llDays, long long& llYear, unsigned& nMonth, unsigned& nDay) {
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
inline std::string expectedTime(long long llStampMs) {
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

// What the value text of stOutput must be: validity code and text, and the text of the one ERROR
// record the rendering writes (empty: none); bKnown false (code 2, "unknown") for an empty value or
// one of a type the text does not know.
struct SRendering {
  bool bKnown;
  int nValid;
  std::string strText;
  std::string strLogText = std::string();
};

inline SRendering expectedRendering(const tqx_app::app_fbd::SFbdModOutput& stOutput) {
  using namespace tqx_app::app_fbd;
  if (const auto* pNumeric = boost::any_cast<SFbdNumericValue>(&stOutput.objValue)) {
    return {true, pNumeric->nValid, expectedNumber(pNumeric->dValue)};
  }
  if (const auto* pString = boost::any_cast<SFbdStringValue>(&stOutput.objValue)) {
    return {true, pString->nValid, pString->strValue};
  }
  if (const auto* pAlarm = boost::any_cast<SFbdAlarmValue>(&stOutput.objValue)) {
    std::string strText = std::to_string(pAlarm->vecAlarm.size()) + " , ";
    if (pAlarm->vecAlarm.empty()) return {true, pAlarm->nValid, strText + "null"};
    const long long llStampMs = pAlarm->vecAlarm.back().getTimeStamp();
    const std::string strTime = expectedTime(llStampMs);
    if (!strTime.empty()) return {true, pAlarm->nValid, strText + strTime};
    return {true, pAlarm->nValid, strText + "out of range",
            "getValueString()： 告警时间超出可显示范围，time_stamp = " + std::to_string(llStampMs)};
  }
  return {false, 2, "unknown", "getValueString()： 未知数据类型，检查程序！"};
}

// A value of a kind the choices pick: a number, strText as a text, alarms at awkward time stamps
// (null handles among them), or a value the text does not know.
inline void fillAwkwardValue(tqx_app::app_fbd::SFbdModOutput& stOutput,
                             fbd_test::CChoices& rChoices, const std::string& strText) {
  using namespace tqx_app::app_fbd;
  const int nValid = fbd_test::awkwardInt(rChoices);
  switch (rChoices.below(6)) {
    case 0:
      stOutput.objValue = fbd_test::numericValue(nValid, fbd_test::awkwardDouble(rChoices));
      return;
    case 1:
      stOutput.objValue = fbd_test::stringValue(nValid, strText);
      return;
    case 2: {
      // The calendar's edges, a stamp anywhere, and one of a few hours or centuries around 1970.
      static const long long arrStamps[] = {0,
                                            -1,
                                            1706660100250LL,
                                            -17987443200000LL,
                                            -17987443200001LL,
                                            253402300799999LL,
                                            253402300800000LL,
                                            INT64_MIN,
                                            INT64_MAX};
      SFbdAlarmValue stValue;
      stValue.nValid = nValid;
      for (uint32_t i = rChoices.below(5); i > 0; --i) {
        const uint32_t nPick = rChoices.below(11);
        if (nPick == 0) {
          stValue.vecAlarm.emplace_back();  // a null handle: time stamp -1
        } else if (nPick < 10) {
          stValue.vecAlarm.push_back(fbd_test::alarmAt(arrStamps[nPick - 1]));
        } else if (rChoices.chance(2)) {
          stValue.vecAlarm.push_back(fbd_test::alarmAt(static_cast<long long>(rChoices.bits64())));
        } else {
          stValue.vecAlarm.push_back(fbd_test::alarmAt(static_cast<long long>(rChoices.bits64()) >>
                                                       (24 + rChoices.below(16))));
        }
      }
      stOutput.objValue = stValue;
      return;
    }
    case 3:
      stOutput.objValue = nValid;  // a type the text does not know
      return;
    case 4:
      stOutput.objValue = strText;  // nor this one
      return;
    default:
      stOutput.objValue = boost::any();
  }
}

}  // namespace fbd_fuzz
