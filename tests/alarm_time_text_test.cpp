// The alarm value's text: the count and the time of the last alarm, shown through the display
// epoch. The epoch takes the zone's whole hours once per process, at the first alarm rendering, so
// ctest runs this program once per zone with TZ set (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "app_fbd/FbdDiagDataStruct.h"
#include "support/Builders.h"
#include "support/LogCapture.h"
#include "support/ValueText.h"

namespace {

using fbd_test::alarmAt;
using tqx_app::app_fbd::SFbdAlarmInfo;
using tqx_app::app_fbd::SFbdAlarmValue;

constexpr long long kJanuaryStamp = 1706660100250LL;  // 2024-01-31 00:15:00.250 UTC
constexpr long long kJulyStamp = 1721002500250LL;     // 2024-07-15 00:15:00.250 UTC

using fbd_test::SRendered;

SRendered render(const std::vector<SFbdAlarmInfo>& vecAlarm) {
  SFbdAlarmValue stValue;
  stValue.nValid = 5;
  stValue.vecAlarm = vecAlarm;
  return fbd_test::render(stValue);
}

// The zones ctest runs this program in: the whole hours each shows, and the texts of the January
// stamp and of a null handle (time stamp -1) where they are fixed.
struct SZone {
  const char* szTz;
  int nShiftHours;  // INT_MIN: the zone's offset now, for a zone with summer time
  const char* szJanuary;
  const char* szNull;
};
const SZone g_arrZones[] = {
    {"UTC0", 0, "20240131-00:15:00", "19691231-23:59:59"},
    {"CST-8", 8, "20240131-08:15:00", "19700101-07:59:59"},
    {"IST-5:30", 5, "20240131-05:15:00", "19700101-04:59:59"},
    {"NST3:30", -3, "20240130-21:15:00", "19691231-20:59:59"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", INT_MIN, nullptr, nullptr},
};

int currentOffsetHours() {
  const std::time_t nNow = std::time(nullptr);
  std::tm stLocal{};
  localtime_r(&nNow, &stLocal);
  return static_cast<int>(stLocal.tm_gmtoff / 3600);
}

// The C library's rendering of a stamp moved by whole hours, the milliseconds dropped.
std::string shownTime(long long nTimeStamp, int nShiftHours) {
  const long long nSeconds = nTimeStamp / 1000 - (nTimeStamp % 1000 < 0 ? 1 : 0);
  const std::time_t nShown = static_cast<std::time_t>(nSeconds + nShiftHours * 3600LL);
  std::tm stShown{};
  gmtime_r(&nShown, &stShown);
  char szText[32];
  std::strftime(szText, sizeof(szText), "%Y%m%d-%H:%M:%S", &stShown);
  return szText;
}

class AlarmTimeText : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* szTz = std::getenv("TZ");
    for (const SZone& stZone : g_arrZones) {
      if (szTz != nullptr && std::string(szTz) == stZone.szTz) {
        m_nShiftHours = stZone.nShiftHours == INT_MIN ? currentOffsetHours() : stZone.nShiftHours;
        m_strJanuary =
            stZone.szJanuary ? stZone.szJanuary : shownTime(kJanuaryStamp, m_nShiftHours);
        m_strNull = stZone.szNull ? stZone.szNull : shownTime(-1, m_nShiftHours);
        return;
      }
    }
    FAIL() << "run with TZ set to one of the zones listed in tests/CMakeLists.txt";
  }
  int m_nShiftHours = 0;
  std::string m_strJanuary;
  std::string m_strNull;
};

TEST_F(AlarmTimeText, CountThenTheLastAlarmsTimeInTheZonesWholeHours) {
  const SRendered stResult = render({alarmAt(kJulyStamp), SFbdAlarmInfo(), alarmAt(kJanuaryStamp)});
  EXPECT_TRUE(stResult.bKnown);
  EXPECT_EQ(stResult.nValid, 5);
  EXPECT_EQ(stResult.strText, "3 , " + m_strJanuary);
  EXPECT_EQ(m_strJanuary, shownTime(kJanuaryStamp, m_nShiftHours));
}

TEST_F(AlarmTimeText, ANullLastAlarmShowsTheMillisecondBeforeTheEpoch) {
  EXPECT_EQ(render({SFbdAlarmInfo()}).strText, "1 , " + m_strNull);
  EXPECT_EQ(render({alarmAt(kJanuaryStamp), SFbdAlarmInfo()}).strText, "2 , " + m_strNull);
  EXPECT_EQ(render({alarmAt(-1)}).strText, "1 , " + m_strNull);
}

TEST_F(AlarmTimeText, SummerAndWinterShowTheSameShift) {
  EXPECT_EQ(render({alarmAt(kJulyStamp)}).strText, "1 , " + shownTime(kJulyStamp, m_nShiftHours));
  EXPECT_EQ(render({alarmAt(kJanuaryStamp)}).strText, "1 , " + m_strJanuary);
}

TEST_F(AlarmTimeText, AChangedZoneIsNotFollowed) {
  const std::string strBefore = render({alarmAt(kJanuaryStamp)}).strText;
  const std::string strTz = std::getenv("TZ");
  setenv("TZ", m_nShiftHours == 8 ? "UTC0" : "CST-8", 1);
  tzset();
  const std::string strAfter = render({alarmAt(kJanuaryStamp)}).strText;
  setenv("TZ", strTz.c_str(), 1);
  tzset();
  EXPECT_EQ(strAfter, strBefore);
}

TEST_F(AlarmTimeText, StampsOutsideTheCalendarGiveAFixedTextAndAnError) {
  for (const long long nTimeStamp : {LLONG_MAX, LLONG_MIN, 300000000000000LL, -20000000000000LL}) {
    SCOPED_TRACE(nTimeStamp);
    fbd_test::CLogCapture objCapture;
    const SRendered stResult = render({alarmAt(0), alarmAt(nTimeStamp)});
    EXPECT_TRUE(stResult.bKnown);
    EXPECT_EQ(stResult.nValid, 5);
    EXPECT_EQ(stResult.strText, "2 , out of range");
    EXPECT_EQ(fbd_test::logDifference(objCapture,
                                      {{log4cplus::ERROR_LOG_LEVEL,
                                        "getValueString()： 告警时间超出可显示范围，time_stamp = " +
                                            std::to_string(nTimeStamp)}}),
              "");
  }
}

// Run in a process of its own: the threads race to build the display epoch and the locale.
TEST_F(AlarmTimeText, ConcurrentFirstRenderingsAgree) {
  const std::string strExpected = "1 , " + m_strJanuary;
  std::atomic<int> nWaiting{8};
  std::vector<std::string> vecTexts(8);
  std::vector<std::thread> vecThreads;
  for (size_t nThread = 0; nThread < vecTexts.size(); ++nThread) {
    vecThreads.emplace_back([&, nThread] {
      nWaiting.fetch_sub(1);
      while (nWaiting.load() > 0) std::this_thread::yield();
      vecTexts[nThread] = render({alarmAt(kJanuaryStamp)}).strText;
    });
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  for (const std::string& strText : vecTexts) EXPECT_EQ(strText, strExpected);
}

}  // namespace
