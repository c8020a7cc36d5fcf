#pragma once

// The value text of an output worked out by hand, for the fuzz targets that check it: a number as
// printf's "%f" in the C locale without trailing zeros and point, an alarm time as
// "%Y%m%d-%H:%M:%S" of the UTC stamp (the targets run in UTC).

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app_fbd/FbdDiagDataStruct.h"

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

// What the value text of stOutput must be: validity code and text; bKnown false (code 2,
// "unknown") for an empty value or one of a type the text does not know.
struct SRendering {
  bool bKnown;
  int nValid;
  std::string strText;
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
    const std::string strTime = expectedTime(pAlarm->vecAlarm.back().getTimeStamp());
    return {true, pAlarm->nValid, strText + (strTime.empty() ? "out of range" : strTime)};
  }
  return {false, 2, "unknown"};
}

}  // namespace fbd_fuzz
