#include "FbdDiagDataStructPrivate.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <vector>

#include "FbdLog.h"
#include "app_fbd/FbdDiagDataStruct.h"

namespace tqx_app {
namespace app_fbd {

const char* const g_szTimeOutOfRange = "out of range";

namespace pt = boost::posix_time;

namespace {

const pt::ptime& unixEpoch() {
  static const pt::ptime s_objUnixEpoch(boost::gregorian::date(1970, 1, 1));
  return s_objUnixEpoch;
}

// The calendar of the date library, in milliseconds since 1970-01-01: from 1400-01-01 00:00:00
// inclusive to 10000-01-01 00:00:00 exclusive.
constexpr long long kFirstShownMs = -17987443200000LL;
constexpr long long kEndShownMs = 253402300800000LL;

// Read once: universal first, then local, each to the second.
pt::ptime buildDisplayEpoch() {
  const pt::ptime objUniversal = pt::second_clock::universal_time();
  const pt::ptime objLocal = pt::second_clock::local_time();
  return unixEpoch() + pt::hours(computeZoneShiftHours(objUniversal, objLocal));
}

// An ASCII digit, the only digits that printf writes, whatever the locale.
bool isDigit(char cByte) { return cByte >= '0' && cByte <= '9'; }

// The digits of printf's "%f" with "." between the whole part and the six decimals, whatever the
// locale's LC_NUMERIC put there, then the trailing zeros and a trailing point removed. The locale
// is never asked: a finite number always prints as an optional "-", whole digits, the decimal point
// (one or more bytes) and exactly six digits, so the point is what lies between the two digit runs.
// printf's text of a non-finite number ("inf", "-nan") has no point, no trailing zero, and stays.
std::string trimmedFixedText(const char* pszPrinted, std::size_t nLength) {
  constexpr std::size_t kDecimals = 6;
  if (nLength <= kDecimals || !isDigit(pszPrinted[nLength - 1])) {
    return std::string(pszPrinted, nLength);
  }
  const std::size_t nDecimalsAt = nLength - kDecimals;
  std::size_t nWholeEnd = pszPrinted[0] == '-' ? 1 : 0;
  while (nWholeEnd < nDecimalsAt && isDigit(pszPrinted[nWholeEnd])) ++nWholeEnd;
  std::size_t nDecimalsEnd = nLength;
  while (nDecimalsEnd > nDecimalsAt && pszPrinted[nDecimalsEnd - 1] == '0') --nDecimalsEnd;
  std::string strText(pszPrinted, nWholeEnd);
  if (nDecimalsEnd > nDecimalsAt) {
    strText += '.';
    strText.append(pszPrinted + nDecimalsAt, nDecimalsEnd - nDecimalsAt);
  }
  return strText;
}

// printf's "%f" of dValue, as trimmedFixedText gives it.
std::string formatNumber(double dValue) {
  // Wide enough for every number below 1e55 in magnitude in one call; a longer one is printed again
  // in full.
  char szPrinted[64];
  const int nLength = std::snprintf(szPrinted, sizeof szPrinted, "%f", dValue);
  if (nLength < 0) return std::string();
  if (static_cast<std::size_t>(nLength) < sizeof szPrinted) {
    return trimmedFixedText(szPrinted, static_cast<std::size_t>(nLength));
  }
  std::vector<char> vecPrinted(static_cast<std::size_t>(nLength) + 1);
  std::snprintf(vecPrinted.data(), vecPrinted.size(), "%f", dValue);
  return trimmedFixedText(vecPrinted.data(), static_cast<std::size_t>(nLength));
}

std::string formatAlarmList(const SFbdAlarmValue& stAlarmValue) {
  std::string strText = std::to_string(stAlarmValue.vecAlarm.size()) + " , ";
  if (stAlarmValue.vecAlarm.empty()) return strText + "null";
  // Built by the first non-empty list, epoch first, and kept for the life of the process: the
  // zone's offset is not followed afterwards.
  static const pt::ptime s_objDisplayEpoch = buildDisplayEpoch();
  static const std::locale s_objTimeLocale(std::locale(), new pt::time_facet("%Y%m%d-%H:%M:%S"));
  return strText + formatShownTime(s_objDisplayEpoch, s_objTimeLocale,
                                   stAlarmValue.vecAlarm.back().getTimeStamp());
}

}  // namespace

int computeZoneShiftHours(const pt::ptime& objUniversal, const pt::ptime& objLocal) {
  const long long nSeconds = (objLocal - objUniversal).total_seconds();
  const long long nMinutes = nSeconds >= 0 ? (nSeconds + 30) / 60 : -((-nSeconds + 30) / 60);
  return static_cast<int>(nMinutes / 60);
}

std::string formatShownTime(const pt::ptime& objDisplayEpoch, const std::locale& objLocale,
                            long long nTimeStamp) {
  // Compared against the stamp's own bounds so that no sum can overflow.
  const long long nEpochMs = (objDisplayEpoch - unixEpoch()).total_milliseconds();
  if (nTimeStamp < kFirstShownMs - nEpochMs || nTimeStamp >= kEndShownMs - nEpochMs) {
    FBD_LOG_ERROR("getValueString()： 告警时间超出可显示范围，time_stamp = %lld", nTimeStamp);
    return g_szTimeOutOfRange;
  }
  std::ostringstream objStream;
  objStream.imbue(objLocale);
  objStream << objDisplayEpoch + pt::milliseconds(nTimeStamp);
  return objStream.str();
}

bool SFbdModOutput::getValueString(int& nValid, std::string& strValue) const {
  if (const SFbdNumericValue* pNumeric = boost::any_cast<SFbdNumericValue>(&objValue)) {
    nValid = pNumeric->nValid;
    strValue = formatNumber(pNumeric->dValue);
    return true;
  }
  if (const SFbdStringValue* pString = boost::any_cast<SFbdStringValue>(&objValue)) {
    nValid = pString->nValid;
    strValue = pString->strValue;
    return true;
  }
  if (const SFbdAlarmValue* pAlarm = boost::any_cast<SFbdAlarmValue>(&objValue)) {
    nValid = pAlarm->nValid;
    strValue = formatAlarmList(*pAlarm);
    return true;
  }
  FBD_LOG_ERROR("getValueString()： 未知数据类型，检查程序！");
  nValid = 2;
  strValue = "unknown";
  return false;
}

SFbdValueKey::SFbdValueKey() : bWritable(false) {}
SFbdValueKey::SFbdValueKey(const SFbdValueKey& stOther) = default;
// A moved-from shared_ptr is empty; the flag is copied, so the source keeps its own.
SFbdValueKey::SFbdValueKey(SFbdValueKey&& stOther) noexcept = default;
SFbdValueKey& SFbdValueKey::operator=(const SFbdValueKey& stOther) = default;
SFbdValueKey& SFbdValueKey::operator=(SFbdValueKey&& stOther) noexcept = default;
SFbdValueKey::~SFbdValueKey() = default;

bool SFbdValueKey::operator==(const SFbdValueKey& stOther) const {
  return ptrModOutput && stOther.ptrModOutput &&
         ptrModOutput->stOutputKey == stOther.ptrModOutput->stOutputKey;
}

bool SFbdValueKey::operator<(const SFbdValueKey& stOther) const {
  return ptrModOutput && stOther.ptrModOutput &&
         ptrModOutput->stOutputKey < stOther.ptrModOutput->stOutputKey;
}

bool SFbdValueKey::isValid() const { return ptrModOutput && ptrModOutput->stOutputKey.isValid(); }

std::string SFbdValueKey::toString() const {
  return ptrModOutput ? ptrModOutput->stOutputKey.toString() : "null";
}

}  // namespace app_fbd
}  // namespace tqx_app
