// Input at the edges of what the public API takes: huge and empty texts, NUL bytes inside names,
// the extremes of the numbers. Each gets a defined result and, where the library logs one, its
// record; none may crash or disturb what is already stored.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app_fbd/FbdAlarmCltApi.h"
#include "app_fbd/FbdPointSubApi.h"
#include "support/AlarmTableModel.h"
#include "support/LogCapture.h"
#include "support/RunningApp.h"

namespace {

using fbd_test::logDifference;
using log4cplus::ERROR_LOG_LEVEL;
using tqx_app::app_fbd::SLongKeyIdTagInfo;

const std::string kHuge(1 << 20, 'x');  // 1 MiB
const std::string kWithNul("a\0b", 3);

// A refused key is logged whole, however long; a NUL byte is a byte like any other in the parts,
// while the C-string text of the record ends at it.
TEST(BadInputSplitter, HugeAndNulKeys) {
  struct SCase {
    const char* szName;
    std::string strKey;
    int nResult;
    std::string strThird, strMiddle, strLast;
    std::string strLogText;  // empty: no record
  };
  const SCase arrCases[] = {
      {"huge, too few parts", kHuge + ".b.c.d", 1, "", "", "",
       "KEY=[" + kHuge + ".b.c.d]格式不正确"},
      {"huge middle", "a.b.c." + kHuge + ".e", 0, "c", kHuge, "e", ""},
      {"NUL inside parts", "a.b." + kWithNul + "." + kWithNul + "." + kWithNul, 0, kWithNul,
       kWithNul, kWithNul, ""},
      {"NUL, too few parts", kWithNul + ".b", 1, "", "", "", "KEY=[a]格式不正确"},
      {"dots only, four", "....", 0, "", "", "", ""},
      {"dots only, three", "...", 1, "", "", "", "KEY=[...]格式不正确"},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.szName);
    fbd_test::CLogCapture objCapture;
    SLongKeyIdTagInfo stInfo;
    stInfo.strThirdPart = "untouched";
    EXPECT_EQ(tqx_app::app_fbd::splitLongKeyIdTag(stCase.strKey, stInfo), stCase.nResult);
    if (stCase.nResult == 0) {
      EXPECT_EQ(stInfo.strThirdPart, stCase.strThird);
      EXPECT_EQ(stInfo.strMiddlePart, stCase.strMiddle);
      EXPECT_EQ(stInfo.strLastPart, stCase.strLast);
      EXPECT_EQ(stInfo.strLongKeyIdTag, stCase.strKey);
      EXPECT_EQ(logDifference(objCapture, {}), "");
    } else {
      EXPECT_EQ(stInfo.strThirdPart, "untouched");
      EXPECT_EQ(logDifference(objCapture, {{ERROR_LOG_LEVEL, stCase.strLogText}}), "");
    }
  }
}

class BadInputPointSub : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_objApp.ready());
    m_ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
    ASSERT_TRUE(m_ptrPointSub);
  }
  void TearDown() override { m_ptrPointSub.reset(); }

  fbd_test::CRunningApp m_objApp{"fbd_bad_input"};
  boost::shared_ptr<tqx_app::app_fbd::CFbdPointSubApi> m_ptrPointSub;
};

// Names that differ only after a NUL byte, a huge name and empty names are distinct points; values
// at the extremes of double and int come back bit for bit.
TEST_F(BadInputPointSub, OddNamesAreDistinctPointsAndExtremeValuesComeBackExactly) {
  struct SPoint {
    std::string strFirst, strSecond, strThird;
    double dValue;
    int nStatus;
  };
  const SPoint arrPoints[] = {
      {kWithNul, "d", "p", std::numeric_limits<double>::quiet_NaN(), INT_MIN},
      {"a", "d", "p", -std::numeric_limits<double>::infinity(), INT_MAX},
      {kHuge, "d", "p", std::numeric_limits<double>::denorm_min(), -1},
      {"", "", "", -0.0, 4},
  };
  fbd_test::CLogCapture objCapture;
  for (const SPoint& stPoint : arrPoints) {
    m_ptrPointSub->subscribePnt(stPoint.strFirst, stPoint.strSecond, stPoint.strThird);
  }
  for (const SPoint& stPoint : arrPoints) {
    m_ptrPointSub->setPntValAndSta(
        stPoint.strFirst + "." + stPoint.strSecond + "." + stPoint.strThird, stPoint.dValue,
        stPoint.nStatus);
  }
  for (const SPoint& stPoint : arrPoints) {
    const std::string strKey = stPoint.strFirst + "." + stPoint.strSecond + "." + stPoint.strThird;
    SCOPED_TRACE(strKey.substr(0, 12));
    double dValue = 1.0;
    int nStatus = 1;
    ASSERT_EQ(m_ptrPointSub->getPntValAndSta(strKey, dValue, nStatus), 0);
    EXPECT_EQ(std::signbit(dValue), std::signbit(stPoint.dValue));
    EXPECT_TRUE(dValue == stPoint.dValue || (std::isnan(dValue) && std::isnan(stPoint.dValue)));
    EXPECT_EQ(nStatus, stPoint.nStatus);
  }
  // A NUL byte does not end the key: "a" alone was never subscribed.
  double dValue = 1.0;
  int nStatus = 1;
  EXPECT_EQ(m_ptrPointSub->getPntValAndSta("a", dValue, nStatus), 1);
  EXPECT_EQ(logDifference(objCapture, {}), "");
  for (const SPoint& stPoint : arrPoints) {
    m_ptrPointSub->unsubscribePnt(stPoint.strFirst, stPoint.strSecond, stPoint.strThird);
  }
}

// A batch whose lists differ by a lot is refused as a whole with its counts, and what is stored
// stays.
TEST_F(BadInputPointSub, GrosslyMismatchedBatchStoresNothing) {
  m_ptrPointSub->subscribePnt("st", "d", "p");
  m_ptrPointSub->setPntValAndSta("st.d.p", 7.0, 0);
  fbd_test::CLogCapture objCapture;
  const std::vector<std::string> vecKeys(100000, "st.d.p");
  EXPECT_EQ(m_ptrPointSub->batchSetPntValAndSta(vecKeys, {1.0}, {}), 1);
  EXPECT_EQ(logDifference(objCapture, {{ERROR_LOG_LEVEL,
                                        "批量设置中Key=[100000],Value=[1],Status=[0]个数不匹配"}}),
            "");
  double dValue = 0.0;
  int nStatus = -1;
  ASSERT_EQ(m_ptrPointSub->getPntValAndSta("st.d.p", dValue, nStatus), 0);
  EXPECT_EQ(dValue, 7.0);
  EXPECT_EQ(nStatus, 0);
  m_ptrPointSub->unsubscribePnt("st", "d", "p");
}

// An alarm with a NUL byte in its uuid and a huge content is stored whole: found by its full uuid
// only, and a repeat of it is refused with both messages logged in full (the text format escapes
// the NUL, so nothing cuts the record short).
TEST(BadInputAlarmClient, NulUuidAndHugeContentAreKeptWholeAndLoggedWhole) {
  const auto ptrClient = tqx_app::app_fbd::getFbdAlarmCltApi();
  ASSERT_TRUE(ptrClient);
  auto makeAdd = [] {
    tqx_idlfile::SAlmCltAddAlm stMsg;
    tqx_idlfile::SAlmInfoToAlmClt& rAlm = *stMsg.add_alm_info();
    rAlm.set_uuid_base64(kWithNul);
    rAlm.set_content(kHuge);
    rAlm.set_time_stamp(std::numeric_limits<long long>::min());
    return stMsg;
  };
  tqx_idlfile::SAlmCltAddAlm stFirst = makeAdd();
  ptrClient->addAlarm(stFirst);
  tqx_app::app_fbd::SFbdAlarmInfo stStored;
  ASSERT_EQ(ptrClient->getAlarmByUuid(kWithNul, stStored), 0);
  EXPECT_EQ(stStored.getContent().size(), kHuge.size());
  EXPECT_EQ(stStored.getTimeStamp(), std::numeric_limits<long long>::min());
  tqx_app::app_fbd::SFbdAlarmInfo stFound;
  EXPECT_EQ(ptrClient->getAlarmByUuid("a", stFound), 1);

  fbd_test::CLogCapture objCapture;
  tqx_idlfile::SAlmCltAddAlm stRepeat = makeAdd();
  const tqx_idlfile::SAlmInfoToAlmClt stRepeatRecord = stRepeat.alm_info(0);
  ptrClient->addAlarm(stRepeat);
  EXPECT_EQ(stRepeat.alm_info_size(), 0);
  const std::string strText =
      fbd_test::CAlarmTableModel::addRefusalText(*stStored.ptrAlm, stRepeatRecord);
  EXPECT_GT(strText.size(), 2 * kHuge.size());
  EXPECT_NE(strText.find("uuid_base64: \"a\\000b\""), std::string::npos);
  EXPECT_EQ(logDifference(objCapture, {{ERROR_LOG_LEVEL, strText}}), "");
}

}  // namespace
