// The value text of an output (numbers, in the C locale and in locales of another decimal point,
// texts, values of no known type), the zone shift behind the alarm time, and the shown time of any
// time stamp. The alarm time through the process-wide display epoch is tested per time zone in
// alarm_time_text_test.cpp.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FbdDiagDataStructPrivate.h"
#include "app_fbd/FbdDiagDataStruct.h"
#include "support/Builders.h"
#include "support/LogCapture.h"
#include "support/NumericLocale.h"
#include "support/ValueText.h"

namespace {

namespace pt = boost::posix_time;
using fbd_test::logDifference;
using fbd_test::numericValue;
using fbd_test::render;
using fbd_test::SRendered;
using fbd_test::stringValue;
using log4cplus::ERROR_LOG_LEVEL;
using tqx_app::app_fbd::SFbdAlarmValue;

struct SNumberCase {
  double dValue;
  const char* szText;
};

const SNumberCase kNumberCases[] = {
    {1.5, "1.5"},
    {2.0, "2"},
    {10.0, "10"},
    {100.0, "100"},
    {0.0, "0"},
    {123.456, "123.456"},
    {-2.5, "-2.5"},
    {-0.0, "-0"},
    {-0.0000001, "-0"},
    {0.1234567, "0.123457"},
    {1.0000004, "1"},
    {1e20, "100000000000000000000"},
    // Long texts: around 63 characters, where the number is printed a second time in full.
    {1e55, "10000000000000000102350670204085511496304388135324745728"},
    {-1e54, "-1000000000000000078291540404596243842305360299886116864"},
    {-1e55, "-10000000000000000102350670204085511496304388135324745728"},
    {1e56, "100000000000000009190283508143378238084034459715684532224"},
    {-1e60, "-999999999999999949387135297074018866963645011013410073083904"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
};

TEST(ValueTextTest, NumbersReadAsFixedPointWithoutTrailingZerosOrPoint) {
  for (const SNumberCase& stCase : kNumberCases) {
    SCOPED_TRACE(stCase.szText);
    const SRendered stResult = render(numericValue(7, stCase.dValue));
    EXPECT_TRUE(stResult.bKnown);
    EXPECT_EQ(stResult.nValid, 7);
    EXPECT_EQ(stResult.strText, stCase.szText);
  }
}

TEST(ValueTextTest, LargestDoubleKeepsAllItsDigits) {
  const SRendered stResult = render(numericValue(1, std::numeric_limits<double>::max()));
  EXPECT_EQ(stResult.strText.size(), 309u);
  EXPECT_EQ(stResult.strText.compare(0, 17, "17976931348623157"), 0) << stResult.strText;
}

// The locales whose numbers use another decimal point than ".": the comma of de_DE, and the two
// bytes of U+066B (Arabic decimal separator) of ps_AF.
struct SDecimalPointLocale {
  const char* szSource;
  const char* szDecimalPoint;
};

// Test names show the locale, not the record's bytes.
void PrintTo(const SDecimalPointLocale& stLocale, std::ostream* pOut) {
  *pOut << stLocale.szSource;
}

class ValueTextInLocaleTest : public ::testing::TestWithParam<SDecimalPointLocale> {};

// printf's own text of dValue in the locale in force.
std::string printedFixed(double dValue) {
  char szText[64];
  std::snprintf(szText, sizeof szText, "%f", dValue);
  return szText;
}

// Numbers read as in the C locale whether the process's LC_NUMERIC or only the calling thread's
// locale is the foreign one: printf follows either.
TEST_P(ValueTextInLocaleTest, NumbersKeepThePointAndTheDigitsOfTheCLocale) {
  std::string strWhyMissing;
  const std::string strName =
      fbd_test::numericLocale(GetParam().szSource, GetParam().szDecimalPoint, strWhyMissing);
  if (strName.empty()) GTEST_SKIP() << strWhyMissing;
  const std::string strInForce = std::string("2") + GetParam().szDecimalPoint + "500000";
  {
    SCOPED_TRACE("process locale " + strName);
    fbd_test::CNumericLocaleScope objScope(strName);
    ASSERT_TRUE(objScope.isSet());
    ASSERT_EQ(printedFixed(2.5), strInForce);
    for (const SNumberCase& stCase : kNumberCases) {
      EXPECT_EQ(render(numericValue(1, stCase.dValue)).strText, stCase.szText);
    }
    EXPECT_EQ(render(numericValue(1, std::numeric_limits<double>::max())).strText.size(), 309u);
  }
  {
    SCOPED_TRACE("thread locale " + strName);
    const locale_t objLocale = fbd_test::lookUpLocale(
        [&] { return newlocale(LC_NUMERIC_MASK, strName.c_str(), duplocale(LC_GLOBAL_LOCALE)); });
    ASSERT_NE(objLocale, static_cast<locale_t>(0));
    const locale_t objPrevious = uselocale(objLocale);
    EXPECT_EQ(printedFixed(2.5), strInForce);
    for (const SNumberCase& stCase : kNumberCases) {
      EXPECT_EQ(render(numericValue(1, stCase.dValue)).strText, stCase.szText);
    }
    uselocale(objPrevious);
    freelocale(objLocale);
  }
  {
    // The alarm time's facet sits on the global C++ locale of its first use; its digits and
    // separators stay those of its format in this locale too.
    SCOPED_TRACE("alarm time in " + strName);
    const std::locale objNamed = fbd_test::lookUpLocale([&] { return std::locale(strName); });
    const std::locale objLocale(objNamed, new pt::time_facet("%Y%m%d-%H:%M:%S"));
    EXPECT_EQ(tqx_app::app_fbd::formatShownTime(
                  pt::ptime(boost::gregorian::date(1970, 1, 1)) + pt::hours(8), objLocale,
                  1706660100250LL),
              "20240131-08:15:00");
  }
}

INSTANTIATE_TEST_SUITE_P(DecimalPoints, ValueTextInLocaleTest,
                         ::testing::Values(SDecimalPointLocale{"de_DE", ","},
                                           SDecimalPointLocale{"ps_AF", "\xD9\xAB"}),
                         [](const ::testing::TestParamInfo<SDecimalPointLocale>& info) {
                           return std::string(info.param.szSource);
                         });

TEST(ValueTextTest, TextsPassUnchangedWithTheirCode) {
  for (const char* szText : {"", "abc 1.500", "温度过高", " , null"}) {
    SCOPED_TRACE(szText);
    const SRendered stResult = render(stringValue(-3, szText));
    EXPECT_TRUE(stResult.bKnown);
    EXPECT_EQ(stResult.nValid, -3);
    EXPECT_EQ(stResult.strText, szText);
  }
}

TEST(ValueTextTest, AnEmptyAlarmListIsCountedAndShownAsNull) {
  // Shows no time, so the display epoch stays unbuilt in this process.
  SFbdAlarmValue stValue;
  stValue.nValid = 0;
  const SRendered stResult = render(stValue);
  EXPECT_TRUE(stResult.bKnown);
  EXPECT_EQ(stResult.nValid, 0);
  EXPECT_EQ(stResult.strText, "0 , null");
}

TEST(ValueTextTest, NoValueOrAnUnknownTypeGivesUnknownAndOneError) {
  const std::pair<const char*, boost::any> arrValues[] = {{"nothing", boost::any()},
                                                          {"int", boost::any(1)},
                                                          {"double", boost::any(1.5)},
                                                          {"string", std::string("text")}};
  for (const auto& [szHeld, objValue] : arrValues) {
    SCOPED_TRACE(szHeld);
    fbd_test::CLogCapture objCapture;
    const SRendered stResult = render(objValue);
    EXPECT_FALSE(stResult.bKnown);
    EXPECT_EQ(stResult.nValid, 2);
    EXPECT_EQ(stResult.strText, "unknown");
    EXPECT_EQ(
        logDifference(objCapture, {{ERROR_LOG_LEVEL, "getValueString()： 未知数据类型，检查程序！",
                                    "FbdDiagDataStructPrivate.cpp"}}),
        "");
  }
}

TEST(ZoneShiftTest, WholeHoursOfTheOffsetWhateverSecondFallsBetweenTheReadings) {
  struct SCase {
    long nOffsetSeconds;  // local - universal as read
    int nHours;
  };
  const SCase arrCases[] = {
      {0, 0},
      {8 * 3600, 8},
      {8 * 3600 - 1, 8},  // a second boundary between the readings
      {8 * 3600 + 1, 8},
      {5 * 3600 + 30 * 60, 5},
      {5 * 3600 + 30 * 60 - 1, 5},
      {-(3 * 3600 + 30 * 60), -3},
      {-(3 * 3600 + 30 * 60) + 1, -3},
      {-8 * 3600 + 1, -8},
      {-8 * 3600 - 1, -8},
      {-1, 0},
      {1, 0},
      {-(30 * 60), 0},
      {12 * 3600 + 45 * 60, 12},
      {14 * 3600 - 1, 14},
      {-12 * 3600 + 1, -12},
  };
  const pt::ptime objUniversal(boost::gregorian::date(2024, 1, 31),
                               pt::hours(23) + pt::seconds(59));
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.nOffsetSeconds);
    EXPECT_EQ(tqx_app::app_fbd::computeZoneShiftHours(
                  objUniversal, objUniversal + pt::seconds(stCase.nOffsetSeconds)),
              stCase.nHours);
  }
}

TEST(ShownTimeTest, EveryTimeStampRendersWithoutLeavingTheCalendar) {
  const std::locale objLocale(std::locale(), new pt::time_facet("%Y%m%d-%H:%M:%S"));
  const pt::ptime objUnixEpoch(boost::gregorian::date(1970, 1, 1));
  struct SCase {
    int nShiftHours;
    long long nTimeStamp;
    const char* szText;
  };
  const SCase arrCases[] = {
      {0, 0, "19700101-00:00:00"},
      {0, -1, "19691231-23:59:59"},
      {8, 1706660100250LL, "20240131-08:15:00"},
      {0, -17987443200000LL, "14000101-00:00:00"},
      {0, -17987443200001LL, "out of range"},
      {0, 253402300799999LL, "99991231-23:59:59"},
      {0, 253402300800000LL, "out of range"},
      {8, 253402271999999LL, "99991231-23:59:59"},
      {8, 253402272000000LL, "out of range"},
      {-3, -17987432400000LL, "14000101-00:00:00"},
      {-3, -17987432400001LL, "out of range"},
      {14, LLONG_MAX, "out of range"},
      {-12, LLONG_MIN, "out of range"},
      {0, LLONG_MIN + 1, "out of range"},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(std::to_string(stCase.nShiftHours) + "h " + std::to_string(stCase.nTimeStamp));
    fbd_test::CLogCapture objCapture;
    EXPECT_EQ(tqx_app::app_fbd::formatShownTime(objUnixEpoch + pt::hours(stCase.nShiftHours),
                                                objLocale, stCase.nTimeStamp),
              stCase.szText);
    std::vector<fbd_test::SExpectedRecord> vecExpected;
    if (std::string(stCase.szText) == "out of range") {
      vecExpected.push_back(
          {ERROR_LOG_LEVEL, "getValueString()： 告警时间超出可显示范围，time_stamp = " +
                                std::to_string(stCase.nTimeStamp)});
    }
    EXPECT_EQ(logDifference(objCapture, vecExpected), "");
  }
}

}  // namespace
