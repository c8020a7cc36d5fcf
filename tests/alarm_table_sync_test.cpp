// The alarm table: full synchronisation of a domain, confirming, delete-marking, release, and the
// confirmed and deleted queries.
#include <gtest/gtest.h>

#include "support/AlarmTableFixture.h"

namespace {

using fbd_test::CAlarmTableTest;
using fbd_test::logDifference;
using fbd_test::makeUuidMsg;
using fbd_test::SExpectedRecord;
using tqx_app::app_fbd::SFbdAlarmInfo;

// Feeds full synchronisations, confirmations, delete marks and releases to the alarm table and
// checks what stays stored, in which state, and what is logged. The fixture supplies one table and
// one log capture; helpers build the messages from short records that begin with uuid and logic
// state and may go on with key, type, domain and a time stamp relative to the table's start. A
// test stores its alarms first, often keeps handles to them, sends the message under test and then
// asks the table again. The handles matter because they share the stored messages, so a change of
// state can be seen through a handle given out earlier.
TEST_F(CAlarmTableTest, FullSyncWithAnEmptyListEmptiesOnlyItsDomain) {
  add({{"a5", 0, "k", 1, 5}, {"b5", 0, "k", 1, 5}});
  add({{"c6", 0, "k", 1, 6}});
  fullSync(5, {});
  EXPECT_FALSE(isStored("a5"));
  EXPECT_FALSE(isStored("b5"));
  EXPECT_TRUE(isStored("c6"));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(CAlarmTableTest, RecordOfAnotherDomainIsStoredUntilItsOwnDomainSyncsWithoutIt) {
  // The sync is for domain 5 but x6 carries domain 6. The logged pair [6,5] names the record's
  // domain first, then the domain being synced, and the record is stored in spite of the error.
  fullSync(5, {{"a5", 0, "k", 1, 5}, {"x6", 0, "k", 1, 6}});
  EXPECT_EQ(logDifference(m_objCapture,
                          {tableError("setAlarmFullSync(): 告警有不同的域ID[6,5]，检查程序！")}),
            "");
  EXPECT_TRUE(isStored("x6"));
  fullSync(5, {{"a5", 0, "k", 1, 5}});  // domain 5's sweep does not reach domain 6
  EXPECT_TRUE(isStored("x6"));
  // An empty list for domain 6 is enough to sweep x6: the sweep goes by the domain the alarm
  // itself carries, not by the sync that brought it.
  fullSync(6, {});
  EXPECT_FALSE(isStored("x6"));
  EXPECT_TRUE(isStored("a5"));
}

TEST_F(CAlarmTableTest, SyncsOfOtherDomainsLeaveADomainsAlarms) {
  fullSync(1, {{"a1", 0, "k", 1, 1}});
  fullSync(2, {{"b2", 0, "k", 1, 2}});
  // The second round with the same list meets b2 as a known uuid instead of a new one; neither
  // round may touch a1 of domain 1.
  fullSync(2, {{"b2", 0, "k", 1, 2}});
  EXPECT_TRUE(isStored("a1"));
  EXPECT_TRUE(isStored("b2"));
  fullSync(1, {});
  EXPECT_FALSE(isStored("a1"));
  EXPECT_TRUE(isStored("b2"));
}

TEST_F(CAlarmTableTest, FullSyncCopiesTheStateOfAKnownUuidAndNothingElse) {
  add({{"a", 0}});
  deleteMark({"a"});
  confirm({"a"});
  // Delete-marking takes 0 to 20 and confirming takes 20 to 21, so the state before the sync
  // differs from the 0 the sync will bring.
  ASSERT_EQ(stateOf("a"), 21);
  const SFbdAlarmInfo stBefore = stored("a");
  // Key, type, time stamp and, below, content all differ from the stored alarm, so a field copied
  // besides the state would show.
  tqx_idlfile::SAlmCltAddAlm stMsg = makeAddMsg({{"a", 0, "other.key", 9, 1, -5}});
  stMsg.mutable_alm_info(0)->set_content("other content");
  m_objTable.setAlarmFullSync(1, stMsg);
  // The same message object stays in the entry, which is why stBefore can be used below to check
  // the fields after the sync.
  EXPECT_EQ(stored("a").ptrAlm, stBefore.ptrAlm);
  // A full sync may take a state backwards, here from 21 to 0, while confirming and delete-marking
  // cannot.
  EXPECT_EQ(stateOf("a"), 0);
  EXPECT_EQ(stBefore.getContent(), "content of a");
  EXPECT_EQ(stBefore.getKeyIdTag(), "station.bay.dev");
  EXPECT_EQ(stBefore.getAlmType(), 1);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(CAlarmTableTest, AddedAlarmStaysOnlyWhenTheNextSyncOfItsDomainCarriesIt) {
  // The stamp of "carried" lies 10 before the table's start. Arriving by add, it does not become
  // historical, and the later sync must not turn it into a historical alarm either.
  add({{"carried", 0, "k", 1, 1, -10}, {"dropped", 0, "k", 1, 1}});
  fullSync(1, {{"carried", 0, "k", 1, 1, -10}});
  EXPECT_FALSE(isStored("dropped"));
  EXPECT_TRUE(isStored("carried"));
  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stLast);
  EXPECT_EQ(uuidsOf(vecAlarms), "carried");  // stamped before the start, yet not historical
}

TEST_F(CAlarmTableTest, FullSyncBringingAReturnStateMarksFromTheStoredEntry) {
  add({{"older", 0}, {"a", 0}, {"newer", 0}});
  const SFbdAlarmInfo stA = stored("a");
  EXPECT_EQ(stA.getAlarmStyle(), tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM);
  // All three uuids are listed again because a missing one would be swept. The marking starts at
  // the stored entry of "a" and runs towards earlier arrivals, so it reaches "older" but not
  // "newer".
  fullSync(1, {{"older", 0}, {"a", 2}, {"newer", 0}});
  EXPECT_EQ(stA.getAlarmStyle(), tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN);
  EXPECT_TRUE(isReturned("older"));
  EXPECT_TRUE(isReturned("a"));
  EXPECT_FALSE(isReturned("newer"));
}

TEST_F(CAlarmTableTest, SameUuidTwiceInOneSyncCopiesTheSecondStateIntoTheFirst) {
  // The first record stores "a" and the second then finds it known, so state 3 is copied over 0.
  // Unlike a repeated uuid in addAlarm, this is no error.
  fullSync(1, {{"a", 0}, {"a", 3}});
  EXPECT_EQ(stateOf("a"), 3);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stLast);
  EXPECT_EQ(uuidsOf(vecAlarms), "a");
}

TEST_F(CAlarmTableTest, SyncedAlarmsStampedUpToTheStartAreHistorical) {
  // With the start at T the stamps are T-1, T and T+1. The limit is inclusive: T still counts as
  // historical, and getAlarmsAfter leaves such alarms out although they are stored.
  fullSync(1, {{"before", 0, "k", 1, 1, -1}, {"at", 0, "k", 1, 1, 0}, {"after", 0, "k", 1, 1, 1}});
  for (const char* pszUuid : {"before", "at", "after"}) EXPECT_TRUE(isStored(pszUuid)) << pszUuid;
  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stLast);
  EXPECT_EQ(uuidsOf(vecAlarms), "after");
}

TEST_F(CAlarmTableTest, UnknownStateInAFullSyncIsStoredLoggedAndMarksNothing) {
  add({{"older", 0}});
  // "older" has to be listed again or the sweep would remove it, and the check that it is not
  // marked would say nothing.
  fullSync(1, {{"older", 0}, {"odd", 9}});
  EXPECT_EQ(
      logDifference(m_objCapture, {tableError("setAlarmFullSync(): 非预期的logic_state = 9")}), "");
  EXPECT_TRUE(isStored("odd"));
  EXPECT_FALSE(isReturned("older"));
}

// Confirming and delete-marking only move a state forward; unknown states stay and are logged.
TEST_F(CAlarmTableTest, ConfirmAndDeleteMoveEveryStateForwardOnly) {
  // Confirming turns 0, 2, 20 and 22 into the next odd number; deleting adds 20 to 0 through 3.
  // State 4 is a known state that neither changes, so it is not logged, unlike 5, 19, 24 and -1.
  const struct {
    int nState;
    int nAfterConfirm;
    int nAfterDelete;
    bool bLogged;
  } arrCases[] = {
      {0, 1, 20, false},   {1, 1, 21, false},   {2, 3, 22, false},   {3, 3, 23, false},
      {4, 4, 4, false},    {20, 21, 20, false}, {21, 21, 21, false}, {22, 23, 22, false},
      {23, 23, 23, false}, {5, 5, 5, true},     {19, 19, 19, true},  {24, 24, 24, true},
      {-1, -1, -1, true},
  };
  // Each state is checked before the next is added: the alarms share key and type, so a later
  // return state such as 2 would also mark the earlier c0 as returned.
  for (const auto& stCase : arrCases) {
    const std::string strState = std::to_string(stCase.nState);
    // Two alarms per state, so that the delete starts from the original state and not from the
    // result of the confirm.
    const std::string strCfm = "c" + strState;
    const std::string strDel = "d" + strState;
    add({{strCfm, stCase.nState}, {strDel, stCase.nState}});
    // Adding an unknown state logs an error of its own, which must not be counted with those of
    // confirming and deleting.
    m_objCapture.clear();
    confirm({strCfm.c_str()});
    deleteMark({strDel.c_str()});
    EXPECT_EQ(stateOf(strCfm), stCase.nAfterConfirm) << stCase.nState;
    EXPECT_EQ(stateOf(strDel), stCase.nAfterDelete) << stCase.nState;
    const std::vector<SExpectedRecord> vecExpected =
        stCase.bLogged
            ? std::vector<SExpectedRecord>{tableError("cfmAlarm(): 非法值 logic_state = " +
                                                      strState),
                                           tableError("delAlarm(): 非法值，logic_state == " +
                                                      strState)}
            : std::vector<SExpectedRecord>{};
    EXPECT_EQ(logDifference(m_objCapture, vecExpected), "") << stCase.nState;
    // Neither starts a returned marking.
    EXPECT_EQ(isReturned(strCfm), stCase.nState == 2 || stCase.nState == 3 || stCase.nState == 22 ||
                                      stCase.nState == 23)
        << stCase.nState;
  }
}

TEST_F(CAlarmTableTest, CountMismatchIsLoggedAndEveryUuidStillConfirmed) {
  add({{"a"}, {"b"}});
  // Two uuids and two key tags stand against a single time stamp. The uuids alone decide which
  // alarms are confirmed, so "b" is confirmed without a time stamp of its own.
  tqx_idlfile::SAlmCltCfmAlm stMsg;
  stMsg.add_uuid_base64("a");
  stMsg.add_uuid_base64("b");
  stMsg.add_time_stamp(0);
  stMsg.add_key_id_tag("");
  stMsg.add_key_id_tag("");
  m_objTable.cfmAlarm(stMsg);
  const SExpectedRecord stMismatch =
      tableError("cfmAlarm(): uuid_base64、time_stamp、key_id_tag 数量不一致，检查程序！");
  EXPECT_EQ(logDifference(m_objCapture, {stMismatch}), "");
  EXPECT_EQ(stateOf("a"), 1);
  EXPECT_EQ(stateOf("b"), 1);

  // The counts disagree here too, with one time stamp and no uuid, so there is no alarm to
  // confirm.
  tqx_idlfile::SAlmCltCfmAlm stNoUuid;
  stNoUuid.add_time_stamp(0);
  m_objTable.cfmAlarm(stNoUuid);
  EXPECT_EQ(logDifference(m_objCapture, {stMismatch}), "");
}

TEST_F(CAlarmTableTest, UnknownUuidsAreLoggedOncePerUuidAndTheOthersApplied) {
  add({{"a"}, {"b"}});
  // The known "a" stands between two unknown uuids to show that a failed lookup does not end the
  // walk through the message.
  confirm({"x", "a", "y"});
  deleteMark({"b", "z"});
  EXPECT_EQ(logDifference(m_objCapture, {tableError("cfmAlarm(): 告警未找到，非预期！"),
                                         tableError("cfmAlarm(): 告警未找到，非预期！"),
                                         tableError("delAlarm(): 告警未找到，非预期！")}),
            "");
  EXPECT_EQ(stateOf("a"), 1);
  EXPECT_EQ(stateOf("b"), 20);
  EXPECT_TRUE(isStored("b"));  // delete-marked alarms stay until released

  m_objCapture.clear();
  // Releasing an unknown uuid is silent, while confirming or deleting one is logged as an error.
  release({"x", "a"});
  release({});
  EXPECT_FALSE(isStored("a"));
  EXPECT_TRUE(isStored("b"));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(CAlarmTableTest, ConfirmedAndDeletedQueriesOfEveryKindOfHandle) {
  add({{"s0", 0}, {"s4", 4}, {"s9", 9}, {"s21", 21}, {"gone", 0}});
  // Taken before the release, this handle keeps its message alive after the table has dropped the
  // entry.
  const SFbdAlarmInfo stGone = stored("gone");
  release({"gone"});
  // Drops the error that adding state 9 has logged.
  m_objCapture.clear();
  const struct {
    const char* pszCase;
    SFbdAlarmInfo stAlarm;
    bool bConfirmed;
    bool bDeleted;
  } arrCases[] = {
      {"null", SFbdAlarmInfo(), false, true},  {"released", stGone, false, true},
      {"state 0", stored("s0"), false, false}, {"state 4", stored("s4"), false, true},
      {"state 21", stored("s21"), true, true},
  };
  for (const auto& stCase : arrCases) {
    EXPECT_EQ(m_objTable.isAlarmConfirmed(stCase.stAlarm), stCase.bConfirmed) << stCase.pszCase;
    EXPECT_EQ(m_objTable.isAlarmDeleted(stCase.stAlarm), stCase.bDeleted) << stCase.pszCase;
  }
  EXPECT_EQ(logDifference(m_objCapture, {}), "");

  // For an unknown state both queries answer false, and each logs an error under its own name.
  EXPECT_FALSE(m_objTable.isAlarmConfirmed(stored("s9")));
  EXPECT_FALSE(m_objTable.isAlarmDeleted(stored("s9")));
  EXPECT_EQ(logDifference(m_objCapture, {tableError("isAlarmConfirmed(): 非预期的logic_state = 9"),
                                         tableError("isAlarmDeleted(): 非预期的logic_state = 9")}),
            "");
}

TEST_F(CAlarmTableTest, OldHandleAfterReleaseAndReAddAnswersConfirmedFromItsOwnMessage) {
  add({{"a", 1}});
  const SFbdAlarmInfo stOld = stored("a");
  release({"a"});
  // States 1 and 20 are chosen to tell the two sources apart: the new entry's 20 would answer "not
  // confirmed", and the old message's 1 would answer "not deleted".
  add({{"a", 20}});
  EXPECT_NE(stored("a").ptrAlm, stOld.ptrAlm);
  EXPECT_TRUE(m_objTable.isAlarmConfirmed(stOld));  // state 1 of the old message
  EXPECT_TRUE(m_objTable.isAlarmDeleted(stOld));    // state 20 of the new entry
}

TEST_F(CAlarmTableTest, HandleGivenOutBeforeAStateChangeShowsTheNewState) {
  add({{"a", 0}});
  const SFbdAlarmInfo stA = stored("a");
  // Goes from 0 to 20, which is delete-marked but still unconfirmed and still of alarm style; the
  // confirm below makes it 21.
  deleteMark({"a"});
  EXPECT_EQ(stA.ptrAlm->logic_state(), 20);
  EXPECT_EQ(stA.getAlarmStyle(), tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM);
  EXPECT_FALSE(m_objTable.isAlarmConfirmed(stA));
  confirm({"a"});
  EXPECT_TRUE(m_objTable.isAlarmConfirmed(stA));
}

TEST_F(CAlarmTableTest, IgnoredMessageChangesNothing) {
  add({{"a", 0}});
  // The message names a stored alarm, so acting on it would remove "a". The size check below shows
  // that the message is not emptied either, whereas addAlarm empties the one it is given.
  tqx_idlfile::SAlmCltReleaseAlm stMsg = makeUuidMsg<tqx_idlfile::SAlmCltReleaseAlm>({"a"});
  m_objTable.ignoreAlarmMsg(stMsg);
  EXPECT_TRUE(isStored("a"));
  EXPECT_EQ(stMsg.uuid_base64_size(), 1);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

}  // namespace
