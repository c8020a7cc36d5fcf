// The alarm table: start time, arrivals (order, domains, known uuids), the returned marking, and
// the queries by arrival order and by uuid.
#include <gtest/gtest.h>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index_container.hpp>

#include "support/AlarmTableFixture.h"
#include "support/AlarmTableModel.h"

namespace {

using fbd_test::CAlarmTableModel;
using fbd_test::CAlarmTableTest;
using fbd_test::logDifference;
using fbd_test::SAlarmRecord;
using tqx_app::app_fbd::CAlarmDataMng;
using tqx_app::app_fbd::SFbdAlarmInfo;

// The returned marking walks a key's group of a non-unique hashed index from the newest to the
// oldest entry. This pins that boost keeps that order through growth of the bucket array and
// removals.
TEST(HashedGroupOrderTest, NewestEntryOfAGroupComesFirstThroughRehashAndRemoval) {
  // nKey chooses the group and nSeq records the order of insertion, so the order inside a group
  // can be read from nSeq.
  struct SItem {
    int nKey;
    int nSeq;
  };
  using TIndex = boost::multi_index_container<
      SItem, boost::multi_index::indexed_by<boost::multi_index::hashed_non_unique<
                 boost::multi_index::member<SItem, int, &SItem::nKey>>>>;
  TIndex objIndex;
  // Spreads 2000 items over 7 keys, which gives 285 or 286 per group.
  for (int nSeq = 0; nSeq < 2000; ++nSeq) objIndex.insert(SItem{nSeq % 7, nSeq});  // many rehashes
  // Forces one more rehash with all the groups at full size, after those that came during
  // insertion.
  objIndex.reserve(100000);
  for (auto it = objIndex.begin(); it != objIndex.end();) {
    // erase returns the next iterator, so the walk goes on from there; advancing an erased
    // iterator would be invalid. Since 3 and 7 share no factor, the removals thin out every group
    // by about a third, leaving around 190 items in each.
    it = it->nSeq % 3 == 0 ? objIndex.erase(it) : std::next(it);
  }
  for (int nKey = 0; nKey < 7; ++nKey) {
    const auto stGroup = objIndex.equal_range(nKey);
    // Larger than any nSeq, so the first item of a group passes the comparison.
    int nPrevSeq = 1 << 30;
    int nSeen = 0;
    for (auto it = stGroup.first; it != stGroup.second; ++it, ++nSeen) {
      // Strictly falling numbers mean newest first. A marking that starts at one entry and walks
      // to the end of its group therefore meets the older entries and no newer one.
      EXPECT_LT(it->nSeq, nPrevSeq) << "key " << nKey;
      nPrevSeq = it->nSeq;
    }
    // Keeps the test from passing on empty or nearly empty groups, where the loop would compare
    // next to nothing.
    EXPECT_GT(nSeen, 100);
  }
}

TEST_F(CAlarmTableTest, StartTimeIsTheWallClockInMilliseconds) {
  // The table's start time must lie between two readings of the clock. Equality is allowed because
  // all three can fall in the same millisecond.
  const long long nBefore = tqx_app::app_fbd::getCurrentTimeMs();
  const CAlarmDataMng objTable;
  const long long nAfter = tqx_app::app_fbd::getCurrentTimeMs();
  EXPECT_LE(nBefore, objTable.getStartTimeMs());
  EXPECT_LE(objTable.getStartTimeMs(), nAfter);
  // Milliseconds since 1970: after 2020-01-01 and before 2100-01-01.
  EXPECT_GT(objTable.getStartTimeMs(), 1577836800000LL);
  EXPECT_LT(objTable.getStartTimeMs(), 4102444800000LL);
  EXPECT_EQ(m_objTable.initialize(), 0);
}

TEST_F(CAlarmTableTest, EmptyAddChangesNothingAndLogsNothing) {
  add({});
  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  // A null handle as the starting point asks for the alarms from the oldest on, so an empty result
  // means that nothing was stored.
  m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stLast);
  EXPECT_TRUE(vecAlarms.empty());
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(CAlarmTableTest, RecordsOfMixedDomainsAreLoggedAtEachChangeAndAllStored) {
  // The domains run 1, 2, 2, 1 and each record is compared with the one before it: b logs [2,1], c
  // is silent and d logs [1,2], the new domain first. The errors reject no record.
  add({{"a", 0, "k", 1, 1}, {"b", 0, "k", 1, 2}, {"c", 0, "k", 1, 2}, {"d", 0, "k", 1, 1}});
  EXPECT_EQ(
      logDifference(m_objCapture,
                    {tableError("addAlarm(): 同一条消息中的告警有不同的域ID[2,1]，检查程序！"),
                     tableError("addAlarm(): 同一条消息中的告警有不同的域ID[1,2]，检查程序！")}),
      "");
  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stLast);
  EXPECT_EQ(uuidsOf(vecAlarms), "a b c d");
  EXPECT_EQ(stored("b").getDomainId(), 2);
}

TEST_F(CAlarmTableTest, KnownUuidIsRefusedWithBothTextsAndTheStoredAlarmStays) {
  add({{"x", 1}});
  const SFbdAlarmInfo stBefore = stored("x");
  // The whole message as bytes, so that the comparison at the end covers all its fields and not
  // just the state.
  const std::string strStoredText = stBefore.ptrAlm->SerializeAsString();

  // A later message, then a second record of one message.
  tqx_idlfile::SAlmCltAddAlm stLater = makeAddMsg({{"x", 2}});
  stLater.mutable_alm_info(0)->set_content("other content");
  // Copied before the call because addAlarm empties the message, even when it refuses the record;
  // the expected log text needs both the stored and the refused record.
  const tqx_idlfile::SAlmInfoToAlmClt objLaterRecord = stLater.alm_info(0);
  m_objTable.addAlarm(stLater);
  EXPECT_EQ(stLater.alm_info_size(), 0);

  tqx_idlfile::SAlmCltAddAlm stTwice = makeAddMsg({{"y", 0}, {"y", 3}});
  // The first "y" is stored and becomes the known alarm that the second one runs into, so both are
  // needed for the refusal text.
  const tqx_idlfile::SAlmInfoToAlmClt objFirstY = stTwice.alm_info(0);
  const tqx_idlfile::SAlmInfoToAlmClt objSecondY = stTwice.alm_info(1);
  m_objTable.addAlarm(stTwice);
  EXPECT_EQ(stTwice.alm_info_size(), 0);

  EXPECT_EQ(
      logDifference(m_objCapture,
                    {tableError(CAlarmTableModel::addRefusalText(*stBefore.ptrAlm, objLaterRecord)),
                     tableError(CAlarmTableModel::addRefusalText(objFirstY, objSecondY))}),
      "");
  // Same pointer and same bytes: the entry was neither replaced nor changed in place.
  EXPECT_EQ(stored("x").ptrAlm, stBefore.ptrAlm);
  EXPECT_EQ(stored("x").ptrAlm->SerializeAsString(), strStoredText);
  EXPECT_EQ(stateOf("y"), 0);
  // The refused records carry the return states 2 and 3, but the stored alarms are in states 1 and
  // 0, and the stored state decides about marking.
  EXPECT_FALSE(isReturned("x"));
  EXPECT_FALSE(isReturned("y"));
}

TEST_F(CAlarmTableTest, RefusedRecordMarksByTheStoredStateNotItsOwn) {
  add({{"old0", 0, "k0"}, {"stored0", 0, "k0"}, {"stored2", 2, "k2"}});
  m_objCapture.clear();
  // These handles supply the stored half of the refusal texts expected below.
  const SFbdAlarmInfo stStored0 = stored("stored0");
  const SFbdAlarmInfo stStored2 = stored("stored2");

  // A return-state record over a stored state 0 marks nothing.
  const tqx_idlfile::SAlmCltAddAlm stOver0 = makeAddMsg({{"stored0", 2, "k0"}});
  // The same record is built a second time for sending, since stOver0 is kept for the expected log
  // text.
  add({{"stored0", 2, "k0"}});
  EXPECT_FALSE(isReturned("old0"));
  EXPECT_FALSE(isReturned("stored0"));

  // A state-0 record over a stored state 2 takes the place of the new return-state alarm before
  // it: the marking starts at the stored entry, older than the new one.
  const tqx_idlfile::SAlmCltAddAlm stOver2 = makeAddMsg({{"new2", 2, "k2"}, {"stored2", 0, "k2"}});
  add({{"new2", 2, "k2"}, {"stored2", 0, "k2"}});
  EXPECT_FALSE(isReturned("new2"));
  EXPECT_TRUE(isReturned("stored2"));
  // The refused record's state 0 is not copied, in contrast to a full sync, which would overwrite
  // the stored 2.
  EXPECT_EQ(stateOf("stored2"), 2);
  EXPECT_EQ(
      logDifference(
          m_objCapture,
          {tableError(CAlarmTableModel::addRefusalText(*stStored0.ptrAlm, stOver0.alm_info(0))),
           tableError(CAlarmTableModel::addRefusalText(*stStored2.ptrAlm, stOver2.alm_info(1)))}),
      "");
}

TEST_F(CAlarmTableTest, ReturnStateMarksItselfAndOlderAlarmsOfItsKeyAndTypeOnly) {
  // A shares key and type with the alarms B to F that follow; the other two differ from it in
  // exactly one of the two.
  add({{"A", 0, "k", 1}, {"other-type", 0, "k", 2}, {"other-key", 0, "k2", 1}});
  add({{"B", 1, "k", 1, 2}});  // another domain
  add({{"C", 20, "k", 1}});
  // State 3 is a return state. Its marking covers D itself and the earlier C, B and A, whatever
  // their state or domain. E arrives afterwards and stays unmarked.
  add({{"D", 3, "k", 1}});
  add({{"E", 0, "k", 1}});
  for (const char* pszUuid : {"A", "B", "C", "D"}) EXPECT_TRUE(isReturned(pszUuid)) << pszUuid;
  for (const char* pszUuid : {"other-type", "other-key", "E"}) {
    EXPECT_FALSE(isReturned(pszUuid)) << pszUuid;
  }
  // State 22 is a return state that is also delete-marked, and it still starts a marking. This one
  // reaches E, which arrived after D.
  add({{"F", 22, "k", 1}});
  EXPECT_TRUE(isReturned("E"));
  EXPECT_TRUE(isReturned("F"));
  EXPECT_FALSE(isReturned("other-type"));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(CAlarmTableTest, LastReturnRecordOfAKeyAndTypeDecidesWhereMarkingStarts) {
  add({{"F", 2}});  // stored before E
  // The arrival order becomes F, "older", E. Starting at F there is nothing older left to mark,
  // while starting at E would have marked all three.
  add({{"older", 0}});
  m_objCapture.clear();
  const SFbdAlarmInfo stF = stored("F");
  const tqx_idlfile::SAlmCltAddAlm stMsg = makeAddMsg({{"E", 2}, {"F", 2}});
  add({{"E", 2}, {"F", 2}});  // E new, F refused: marking starts at F's stored entry
  EXPECT_EQ(
      logDifference(m_objCapture,
                    {tableError(CAlarmTableModel::addRefusalText(*stF.ptrAlm, stMsg.alm_info(1)))}),
      "");
  // E stays unmarked although its own state is 2, because the later record of the same key and
  // type moved the starting point to F.
  EXPECT_FALSE(isReturned("E"));
  EXPECT_FALSE(isReturned("older"));
  EXPECT_TRUE(isReturned("F"));
}

TEST_F(CAlarmTableTest, UnknownLogicStateIsStoredLoggedAndMarksNothing) {
  add({{"before", 0}});
  // The same key and type as "before", so a marking started by this record would show there.
  add({{"odd", 7}});
  EXPECT_EQ(logDifference(m_objCapture, {tableError("addAlarm(): 非预期的logic_state = 7")}), "");
  EXPECT_TRUE(isStored("odd"));
  EXPECT_FALSE(isReturned("before"));
  EXPECT_FALSE(isReturned("odd"));
}

TEST_F(CAlarmTableTest, LastAlarmOfAnEmptyTableIsNullWithOneInfoRecord) {
  SFbdAlarmInfo stAlarm(stored("nothing").ptrAlm);
  add({{"a"}});
  // Gives the handle a valid alarm first, so the check below proves that a failed getLastAlarm
  // resets it to null.
  stAlarm = stored("a");
  fbd_test::CLogCapture objCapture;
  // A table of its own, as the fixture's already holds "a". The result 1 means that there is no
  // alarm, and it is logged as information, not as an error.
  CAlarmDataMng objEmpty;
  EXPECT_EQ(objEmpty.getLastAlarm(stAlarm), 1);
  EXPECT_FALSE(stAlarm.isValid());
  EXPECT_EQ(logDifference(objCapture, {{log4cplus::INFO_LOG_LEVEL,
                                        "getLastAlarm(): 当前没有任何告警，返回失败"}}),
            "");

  add({{"b"}});
  EXPECT_EQ(m_objTable.getLastAlarm(stAlarm), 0);
  EXPECT_EQ(stAlarm.getUuidBase64(), "b");
  // The handle shares the stored message and is no copy of it.
  EXPECT_EQ(stAlarm.ptrAlm, stored("b").ptrAlm);
}

TEST_F(CAlarmTableTest, AlarmsAfterFollowTheArrivalOrderFromTheLastSeen) {
  SFbdAlarmInfo stNewLast(stored("none").ptrAlm);
  // Starts with three null elements to show that the call empties its output vector even when it
  // has nothing to deliver.
  std::vector<SFbdAlarmInfo> vecAlarms(3);
  EXPECT_EQ(m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stNewLast), 0);
  EXPECT_TRUE(vecAlarms.empty());
  EXPECT_FALSE(stNewLast.isValid());

  add({{"a"}, {"b"}, {"c"}});
  add({{"d"}});
  const SFbdAlarmInfo stB = stored("b");
  const SFbdAlarmInfo stC = stored("c");
  const SFbdAlarmInfo stD = stored("d");
  // Released after its handle was taken, which gives the case of a last seen alarm that the table
  // no longer holds.
  release({"c"});
  // The starting point itself is left out, so b yields only d. A released starting point has lost
  // its place in the order and is treated like null: the caller gets a and b again.
  const struct {
    const char* pszCase;
    SFbdAlarmInfo stLast;
    const char* pszExpected;
  } arrCases[] = {
      {"null", SFbdAlarmInfo(), "a b d"},
      {"a middle one", stB, "d"},
      {"the newest", stD, ""},
      {"released", stC, "a b d"},
  };
  for (const auto& stCase : arrCases) {
    EXPECT_EQ(m_objTable.getAlarmsAfter(stCase.stLast, vecAlarms, stNewLast), 0);
    EXPECT_EQ(uuidsOf(vecAlarms), stCase.pszExpected) << stCase.pszCase;
    // The new last alarm is the newest in the table even when the list is empty, so a caller can
    // store it after each call.
    EXPECT_EQ(stNewLast.ptrAlm, stD.ptrAlm) << stCase.pszCase;
  }
  EXPECT_EQ(vecAlarms.capacity(), 3u);  // reserved once, for the three alarms from the first
}

TEST_F(CAlarmTableTest, PollingWithTheNewLastDeliversEachAlarmOnceAndSkipsHistoricalOnes) {
  std::vector<std::string> vecDelivered;
  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  // stLast is both the starting point and the output, so the table must have used the old value
  // before it writes the new one.
  const auto poll = [&] {
    m_objTable.getAlarmsAfter(stLast, vecAlarms, stLast);
    for (const SFbdAlarmInfo& stAlarm : vecAlarms) vecDelivered.push_back(stAlarm.getUuidBase64());
  };
  poll();
  add({{"a"}, {"b"}});
  poll();
  // Nothing arrived since the last poll, so a repeated delivery of a or b would show up in the
  // final list.
  poll();
  // a and b are listed again to survive the sweep. h1 is stamped at the start and h2 one before
  // it, so both are historical; c is the one new alarm to deliver.
  fullSync(1, {{"a"}, {"b"}, {"h1", 0, "k", 1, 1, 0}, {"c"}, {"h2", 0, "k", 1, 1, -1}});
  poll();
  EXPECT_EQ(stLast.getUuidBase64(), "h2");  // the newest, although historical
  add({{"d"}});
  // The last seen element of the output itself as the next starting point.
  m_objTable.getAlarmsAfter(vecAlarms.empty() ? stLast : vecAlarms.back(), vecAlarms, stLast);
  for (const SFbdAlarmInfo& stAlarm : vecAlarms) vecDelivered.push_back(stAlarm.getUuidBase64());
  add({{"e"}});
  // The starting point is an element of the vector that the call refills, so its position must be
  // found before the vector is emptied. Here it is d, and e follows.
  m_objTable.getAlarmsAfter(vecAlarms.back(), vecAlarms, stLast);
  for (const SFbdAlarmInfo& stAlarm : vecAlarms) vecDelivered.push_back(stAlarm.getUuidBase64());
  // Arrival order, without repeats and without h1 and h2.
  EXPECT_EQ(vecDelivered, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(CAlarmTableTest, LookupByUuidAndReturnedQueryOfUnknownAlarms) {
  add({{"a", 2}});
  SFbdAlarmInfo stAlarm = stored("a");
  EXPECT_EQ(m_objTable.getAlarmByUuid("a", stAlarm), 0);
  EXPECT_EQ(stAlarm.getContent(), "content of a");
  // A failed lookup returns 1 and clears the handle, which still held "a" from the successful one.
  EXPECT_EQ(m_objTable.getAlarmByUuid("b", stAlarm), 1);
  EXPECT_FALSE(stAlarm.isValid());
  EXPECT_TRUE(m_objTable.isAlarmReturned(stored("a")));
  EXPECT_FALSE(m_objTable.isAlarmReturned(SFbdAlarmInfo()));
  const SFbdAlarmInfo stA = stored("a");
  release({"a"});
  // The returned mark belongs to the table's entry and not to the message: the same alarm answered
  // true before the release.
  EXPECT_FALSE(m_objTable.isAlarmReturned(stA));
  EXPECT_EQ(stA.getContent(), "content of a");  // the handle keeps the released message
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

}  // namespace
