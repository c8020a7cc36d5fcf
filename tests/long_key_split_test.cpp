// The long-key splitter: the parts of a point's long key and its key id tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fbd/FbdPointSubApi.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;
using tqx_app::app_fbd::SLongKeyIdTagInfo;
using tqx_app::app_fbd::splitLongKeyIdTag;

// Runs splitLongKeyIdTag over one table of keys it accepts and one of keys it refuses, checking
// the return code and all seven fields of the record. Each case starts from a record prefilled
// with old values, so a field that was skipped shows in the first table and a field that was
// touched shows in the second. A log capture opened for each case checks that an accepted key logs
// nothing and a refused one logs a single error.
struct SAcceptedKey {
  const char* pszLongKey;
  const char* pszKeyIdTag;
  const char* pszFirst;
  const char* pszSecond;
  const char* pszThird;
  const char* pszMiddle;
  const char* pszLast;
};

// A record whose every field shows whether the splitter wrote it.
SLongKeyIdTagInfo makeFilledRecord() {
  return SLongKeyIdTagInfo{"old.long", "old.tag", "old1", "old2", "old3", "oldMid", "oldLast"};
}

TEST(LongKeySplit, AcceptedKeysFillAllSevenFields) {
  // An empty part still counts as a part, and whatever lies between the third and the last part
  // goes to the middle with its dots: "a.b.c.d.e.f.g" gives the middle "d.e.f" and the last part
  // "g".
  const SAcceptedKey arrCases[] = {
      {"a.b.c.d.e", "c.d.e", "a", "b", "c", "d", "e"},
      {"a.b.c.d.e.f.g", "c.d.e.f.g", "a", "b", "c", "d.e.f", "g"},
      {"a..c.d.e", "c.d.e", "a", "", "c", "d", "e"},
      {"a.b.c.d.", "c.d.", "a", "b", "c", "d", ""},
      {"....", "..", "", "", "", "", ""},
      {".b.c..e..", "c..e..", "", "b", "c", ".e.", ""},
      {"域1.应用.站.设备.点", "站.设备.点", "域1", "应用", "站", "设备", "点"},
  };
  for (const SAcceptedKey& stCase : arrCases) {
    SCOPED_TRACE(stCase.pszLongKey);
    fbd_test::CLogCapture objCapture;
    SLongKeyIdTagInfo stKeyInfo = makeFilledRecord();
    ASSERT_EQ(splitLongKeyIdTag(stCase.pszLongKey, stKeyInfo), 0);
    EXPECT_EQ(stKeyInfo.strLongKeyIdTag, stCase.pszLongKey);
    EXPECT_EQ(stKeyInfo.strKeyIdTag, stCase.pszKeyIdTag);
    EXPECT_EQ(stKeyInfo.strFirstPart, stCase.pszFirst);
    EXPECT_EQ(stKeyInfo.strSecondPart, stCase.pszSecond);
    EXPECT_EQ(stKeyInfo.strThirdPart, stCase.pszThird);
    EXPECT_EQ(stKeyInfo.strMiddlePart, stCase.pszMiddle);
    EXPECT_EQ(stKeyInfo.strLastPart, stCase.pszLast);
    EXPECT_EQ(logDifference(objCapture, {}), "");

    // The key id tag is the long key without its first two parts and their dots.
    const std::string strLongKey = stCase.pszLongKey;
    // The inner find starts one past the first dot, so adjacent dots count separately. In
    // "a..c.d.e" the dots are at 0-based positions 1 and 2, and the tag starts at 3 as "c.d.e".
    const size_t nSecondDot = strLongKey.find('.', strLongKey.find('.') + 1);
    EXPECT_EQ(stKeyInfo.strKeyIdTag, strLongKey.substr(nSecondDot + 1));
  }
}

TEST(LongKeySplit, KeysOfFewerThanFivePartsAreRefusedAndLeaveTheRecord) {
  struct SCase {
    std::string strLongKey;
    std::string strText;
  };
  // Three dots make four parts, one too few, even when all are empty as in "...".
  const SCase arrCases[] = {
      {"a.b.c.d", "KEY=[a.b.c.d]格式不正确"},
      {"", "KEY=[]格式不正确"},
      {"abcde", "KEY=[abcde]格式不正确"},
      {"...", "KEY=[...]格式不正确"},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.strLongKey);
    fbd_test::CLogCapture objCapture;
    SLongKeyIdTagInfo stKeyInfo = makeFilledRecord();
    EXPECT_EQ(splitLongKeyIdTag(stCase.strLongKey, stKeyInfo), 1);
    const SLongKeyIdTagInfo stUntouched = makeFilledRecord();
    EXPECT_EQ(stKeyInfo.strLongKeyIdTag, stUntouched.strLongKeyIdTag);
    EXPECT_EQ(stKeyInfo.strKeyIdTag, stUntouched.strKeyIdTag);
    EXPECT_EQ(stKeyInfo.strFirstPart, stUntouched.strFirstPart);
    EXPECT_EQ(stKeyInfo.strSecondPart, stUntouched.strSecondPart);
    EXPECT_EQ(stKeyInfo.strThirdPart, stUntouched.strThirdPart);
    EXPECT_EQ(stKeyInfo.strMiddlePart, stUntouched.strMiddlePart);
    EXPECT_EQ(stKeyInfo.strLastPart, stUntouched.strLastPart);

    EXPECT_EQ(logDifference(objCapture,
                            {{log4cplus::ERROR_LOG_LEVEL, stCase.strText, "FbdPointSubImpl.cpp"}}),
              "");
  }
}

}  // namespace
