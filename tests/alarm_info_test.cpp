// The alarm handles: sentinels of an empty handle, field access, equality, move, and the alarm
// style of every logic state.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "app_fbd/FbdAlarmInfo.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;
using tqx_app::app_fbd::EnFbdAlarmStyle;
using tqx_app::app_fbd::SFbdAlarmInfo;
using tqx_app::app_fbd::SFbdItlAlmInfo;
using tqx_idlfile::SAlmInfoToAlmClt;
using tqx_idlfile::SIntelliAlmInfo;

// Every call builds a new message, so two calls with the same uuid give handles that share the
// uuid but not the message, which the equality cases need.
boost::shared_ptr<SAlmInfoToAlmClt> makeAlarm(const std::string& strUuid, int nLogicState = 0) {
  boost::shared_ptr<SAlmInfoToAlmClt> ptrAlm = boost::make_shared<SAlmInfoToAlmClt>();
  ptrAlm->set_uuid_base64(strUuid);
  // The cast lets the style test pass plain numbers such as 24 or -1 straight through as a logic
  // state.
  ptrAlm->set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nLogicState));
  return ptrAlm;
}

boost::shared_ptr<SIntelliAlmInfo> makeItlAlm(const std::string& strUuid) {
  boost::shared_ptr<SIntelliAlmInfo> ptrItlAlm = boost::make_shared<SIntelliAlmInfo>();
  ptrItlAlm->set_uuid_base64(strUuid);
  return ptrItlAlm;
}

// Covers both kinds of handle without a message: numbers answer -1, texts answer one common empty
// string, and nothing is logged.
TEST(AlarmInfoTest, EmptyHandlesAnswerWithSentinelsAndOneSharedEmptyText) {
  fbd_test::CLogCapture objCapture;
  const SFbdAlarmInfo stAlm;
  EXPECT_FALSE(stAlm.isValid());
  // The braced list deduces a single element type, so only getters with the same return type can
  // stand in it. All nine are called before the first comparison.
  for (const int nValue : {stAlm.getAlmType(), stAlm.getAlmStatus(), stAlm.getDomainId(),
                           stAlm.getLocationId(), stAlm.getAppId(), stAlm.getPriority(),
                           stAlm.getSubSystem(), stAlm.getDevType(), stAlm.getRegionId()}) {
    EXPECT_EQ(nValue, -1);
  }
  EXPECT_EQ(stAlm.getTimeStamp(), -1);
  EXPECT_EQ(stAlm.getAlarmStyle(), tqx_app::app_fbd::EN_FBD_ALARM_STYLE_INVALID);
  EXPECT_FALSE(stAlm.isWaterAlm());

  const SFbdItlAlmInfo stItlAlm;
  EXPECT_FALSE(stItlAlm.isValid());
  EXPECT_EQ(stItlAlm.getDomainId(), -1);
  EXPECT_EQ(stItlAlm.getPriority(), -1);
  EXPECT_EQ(stItlAlm.getTimeStamp(), -1);
  // The list getter returns its vector by value, so "nothing there" is an empty vector and not a
  // sentinel.
  EXPECT_TRUE(stItlAlm.getRawAlmUuid().empty());

  // The address is kept, not the text: the getters return references, and the loop below shows
  // that they all refer to this one string.
  const std::string* pEmpty = &stAlm.getUuidBase64();
  EXPECT_TRUE(pEmpty->empty());
  for (const std::string* pText :
       {&stAlm.getContent(), &stAlm.getDevGroupTag(), &stAlm.getKeyIdTag(), &stAlm.getGraphName(),
        &stItlAlm.getUuidBase64(), &stItlAlm.getContent(), &stItlAlm.getDisposalPlan()}) {
    // Compares pointers. Two separate empty strings would have equal text and still fail here.
    EXPECT_EQ(pText, pEmpty);
  }
  // An empty handle's invalid style is silent, unlike the invalid style of a held message with an
  // unexpected logic state, which writes an error record.
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

// Neighbouring fields get different values, so a getter that reads the wrong one is noticed:
// domain 3, location 4, app 5, priority 6.
TEST(AlarmInfoTest, AccessorsReadTheirOwnFields) {
  // Logic state 2 is what makes the style below EN_FBD_ALARM_STYLE_RETURN; no other field set here
  // has a say in that.
  boost::shared_ptr<SAlmInfoToAlmClt> ptrAlm = makeAlarm("u1", 2);
  ptrAlm->set_alm_type(1);
  ptrAlm->set_alm_status(2);
  // The value is beyond the range of a 32-bit integer, so a getter that narrowed it would fail the
  // comparison.
  ptrAlm->set_time_stamp(1700000000123LL);
  ptrAlm->set_domain_id(3);
  ptrAlm->set_location_id(4);
  ptrAlm->set_app_id(5);
  ptrAlm->set_priority(6);
  ptrAlm->set_if_water_alm(7);
  ptrAlm->set_content("内容");
  ptrAlm->set_sub_system(8);
  ptrAlm->set_dev_type(9);
  ptrAlm->set_region_id(10);
  ptrAlm->set_dev_group_tag("group");
  ptrAlm->set_key_id_tag("key.id.tag");
  ptrAlm->set_graph_name("graph");
  const SFbdAlarmInfo stAlm(ptrAlm);
  EXPECT_TRUE(stAlm.isValid());
  EXPECT_EQ(stAlm.getAlmType(), 1);
  EXPECT_EQ(stAlm.getAlmStatus(), 2);
  EXPECT_EQ(stAlm.getTimeStamp(), 1700000000123LL);
  EXPECT_EQ(stAlm.getDomainId(), 3);
  EXPECT_EQ(stAlm.getLocationId(), 4);
  EXPECT_EQ(stAlm.getAlarmStyle(), tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN);
  EXPECT_EQ(stAlm.getAppId(), 5);
  EXPECT_EQ(stAlm.getPriority(), 6);
  EXPECT_TRUE(stAlm.isWaterAlm());
  // Equal addresses prove that the getter hands out the message's own string and not a copy, so
  // the reference is good only while the message lives.
  EXPECT_EQ(&stAlm.getUuidBase64(), &ptrAlm->uuid_base64());
  EXPECT_EQ(stAlm.getContent(), "内容");
  EXPECT_EQ(stAlm.getSubSystem(), 8);
  EXPECT_EQ(stAlm.getDevType(), 9);
  EXPECT_EQ(stAlm.getRegionId(), 10);
  EXPECT_EQ(stAlm.getDevGroupTag(), "group");
  EXPECT_EQ(stAlm.getKeyIdTag(), "key.id.tag");
  EXPECT_EQ(stAlm.getGraphName(), "graph");

  boost::shared_ptr<SIntelliAlmInfo> ptrItlAlm = makeItlAlm("i1");
  ptrItlAlm->set_domain_id(11);
  ptrItlAlm->set_priority(12);
  ptrItlAlm->set_time_stamp(1700000000456LL);
  ptrItlAlm->set_content("智能告警");
  ptrItlAlm->set_disposal_plan("plan");
  for (const char* pszRaw : {"r1", "r2", "r3"}) ptrItlAlm->add_raw_alm_uuid(pszRaw);
  SFbdItlAlmInfo stItlAlm;
  // This handle is filled through its public pointer member, whereas the alarm handle above takes
  // the message in its constructor.
  stItlAlm.ptrItlAlm = ptrItlAlm;
  EXPECT_EQ(stItlAlm.getDomainId(), 11);
  EXPECT_EQ(stItlAlm.getPriority(), 12);
  EXPECT_EQ(stItlAlm.getTimeStamp(), 1700000000456LL);
  EXPECT_EQ(stItlAlm.getUuidBase64(), "i1");
  EXPECT_EQ(stItlAlm.getContent(), "智能告警");
  EXPECT_EQ(stItlAlm.getDisposalPlan(), "plan");
  const std::vector<const std::string*> vecRaw = stItlAlm.getRawAlmUuid();
  // Must be an ASSERT: with fewer than three entries the loop below would index past the end of
  // the vector.
  ASSERT_EQ(vecRaw.size(), 3u);
  // The entries point into the message's repeated field, in the order the uuids were added; no
  // text is copied.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(vecRaw[i], &ptrItlAlm->raw_alm_uuid(i));
}

// Only 0 means no water alarm. The flag -1 counts as set just like 1 and 2, so a test for "greater
// than zero" or "equal to 1" would fail.
TEST(AlarmInfoTest, WaterAlarmIsAnyNonZeroFlag) {
  for (const int nFlag : {0, 1, -1, 2}) {
    boost::shared_ptr<SAlmInfoToAlmClt> ptrAlm = makeAlarm("u");
    ptrAlm->set_if_water_alm(nFlag);
    EXPECT_EQ(SFbdAlarmInfo(ptrAlm).isWaterAlm(), nFlag != 0) << nFlag;
  }
}

// Equality is the same message or the same uuid, for both kinds of handle alike.
template <class THandle>
void expectEquality(const THandle& stA, const THandle& stB, bool bEqual, const char* pszCase) {
  // Both orders are compared because an operator that treats an empty handle on one side only
  // could be right one way and wrong the other.
  EXPECT_EQ(stA == stB, bEqual) << pszCase;
  EXPECT_EQ(stB == stA, bEqual) << pszCase;
  EXPECT_EQ(stA != stB, !bEqual) << pszCase;
}

// An empty handle answers with an empty uuid, so it equals a handle whose message has an empty
// uuid, yet differs from one with uuid "A".
TEST(AlarmInfoTest, HandlesAreEqualWhenTheyShareTheMessageOrTheUuid) {
  const boost::shared_ptr<SAlmInfoToAlmClt> ptrA = makeAlarm("A");
  const struct {
    const char* pszCase;
    SFbdAlarmInfo stLeft;
    SFbdAlarmInfo stRight;
    bool bEqual;
  } arrCases[] = {
      {"two empty handles", SFbdAlarmInfo(), SFbdAlarmInfo(), true},
      {"empty and empty uuid", SFbdAlarmInfo(), SFbdAlarmInfo(makeAlarm("")), true},
      {"empty and a uuid", SFbdAlarmInfo(), SFbdAlarmInfo(ptrA), false},
      {"one message", SFbdAlarmInfo(ptrA), SFbdAlarmInfo(ptrA), true},
      {"two messages, one uuid", SFbdAlarmInfo(ptrA), SFbdAlarmInfo(makeAlarm("A")), true},
      {"two uuids", SFbdAlarmInfo(ptrA), SFbdAlarmInfo(makeAlarm("B")), false},
  };
  for (const auto& stCase : arrCases) {
    expectEquality(stCase.stLeft, stCase.stRight, stCase.bEqual, stCase.pszCase);
  }

  // The same rules for the second kind of handle. stI1 and stI1Again hold separate messages, so
  // only the uuid "I1" can make them equal.
  SFbdItlAlmInfo stEmpty, stEmptyUuid, stI1, stI1Again, stI2;
  stEmptyUuid.ptrItlAlm = makeItlAlm("");
  stI1.ptrItlAlm = makeItlAlm("I1");
  stI1Again.ptrItlAlm = makeItlAlm("I1");
  stI2.ptrItlAlm = makeItlAlm("I2");
  expectEquality(stEmpty, SFbdItlAlmInfo(), true, "two empty handles");
  expectEquality(stEmpty, stEmptyUuid, true, "empty and empty uuid");
  expectEquality(stEmpty, stI1, false, "empty and a uuid");
  expectEquality(stI1, stI1Again, true, "two messages, one uuid");
  expectEquality(stI1, stI2, false, "two uuids");
}

TEST(AlarmInfoTest, CopiesShareAndMovesTakeTheMessageOver) {
  const boost::shared_ptr<SAlmInfoToAlmClt> ptrAlm = makeAlarm("A");
  SFbdAlarmInfo stSource(ptrAlm);
  const SFbdAlarmInfo stCopy(stSource);
  EXPECT_EQ(stCopy.ptrAlm.get(), ptrAlm.get());

  SFbdAlarmInfo stMoved(std::move(stSource));
  // Reading the moved-from handle is intended: moving a shared pointer leaves the source empty,
  // and isValid() must report that.
  EXPECT_FALSE(stSource.isValid());
  EXPECT_EQ(stMoved.ptrAlm.get(), ptrAlm.get());
  SFbdAlarmInfo stAssigned;
  stAssigned = std::move(stMoved);
  EXPECT_FALSE(stMoved.isValid());
  EXPECT_EQ(stAssigned.ptrAlm.get(), ptrAlm.get());
  // The count is 1 for ptrAlm, 2 with stSource and 3 with stCopy. The two moves pass stSource's
  // reference on to stAssigned without adding one; a move that copied would leave a higher count.
  EXPECT_EQ(ptrAlm.use_count(), 3);  // ptrAlm, stCopy, stAssigned

  SFbdItlAlmInfo stItlSource;
  stItlSource.ptrItlAlm = makeItlAlm("I");
  // A raw pointer, because the handle it comes from is emptied by the move. It serves only for
  // comparing addresses and keeps nothing alive.
  const SIntelliAlmInfo* pItlAlm = stItlSource.ptrItlAlm.get();
  SFbdItlAlmInfo stItlMoved(std::move(stItlSource));
  EXPECT_FALSE(stItlSource.isValid());
  EXPECT_EQ(stItlMoved.ptrItlAlm.get(), pItlAlm);
  SFbdItlAlmInfo stItlAssigned;
  stItlAssigned = std::move(stItlMoved);
  EXPECT_FALSE(stItlMoved.isValid());
  EXPECT_EQ(stItlAssigned.ptrItlAlm.get(), pItlAlm);
}

TEST(AlarmInfoTest, HandleKeepsItsMessageAndItsReferencesAlive) {
  boost::shared_ptr<SAlmInfoToAlmClt> ptrAlm = makeAlarm("kept");
  ptrAlm->set_content("still here");
  const SFbdAlarmInfo stAlm(ptrAlm);
  const std::string& strContent = stAlm.getContent();
  // Drops the test's own reference, which leaves stAlm as the only owner. strContent refers into
  // the message, so it would dangle if the handle did not share ownership.
  ptrAlm.reset();
  EXPECT_EQ(strContent, "still here");
  EXPECT_EQ(stAlm.getUuidBase64(), "kept");
}

// The rows cover the accepted states 0 to 4 and 20 to 23 and the values just outside them: -1, 5,
// 19 and 24.
TEST(AlarmInfoTest, AlarmStyleOfEveryLogicState) {
  const struct {
    int nLogicState;
    EnFbdAlarmStyle enStyle;
  } arrCases[] = {
      {0, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM},
      {1, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM},
      {20, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM},
      {21, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM},
      {2, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN},
      {3, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN},
      {22, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN},
      {23, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN},
      {4, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_CLOSED},
      {5, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_INVALID},
      {19, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_INVALID},
      {24, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_INVALID},
      {-1, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_INVALID},
  };
  for (const auto& stCase : arrCases) {
    // One capture per row, so that the error record of one invalid state is not counted against
    // the next row.
    fbd_test::CLogCapture objCapture;
    EXPECT_EQ(SFbdAlarmInfo(makeAlarm("u", stCase.nLogicState)).getAlarmStyle(), stCase.enStyle)
        << stCase.nLogicState;
    std::vector<fbd_test::SExpectedRecord> vecExpected;
    // Only invalid rows expect a record, and exactly one: state 22 logs nothing, while state 24
    // logs one error whose text ends in "= 24". The style is therefore asked for just once per
    // row.
    if (stCase.enStyle == tqx_app::app_fbd::EN_FBD_ALARM_STYLE_INVALID) {
      vecExpected.push_back(
          {log4cplus::ERROR_LOG_LEVEL,
           "getAlarmStyle(): 非预期的logic_state = " + std::to_string(stCase.nLogicState),
           "FbdAlarmInfo.cpp"});
    }
    EXPECT_EQ(logDifference(objCapture, vecExpected), "") << stCase.nLogicState;
  }
}

}  // namespace
