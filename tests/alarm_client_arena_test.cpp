// Alarm messages that the application built on a protobuf arena, as a receiver that parses into an
// arena does: every operation that takes records over must leave the client owning heap objects of
// its own, which outlive the arena, the client and every handle but the last.
#include <google/protobuf/arena.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app_fbd/FbdAlarmCltApi.h"
#include "support/AlarmTableModel.h"
#include "support/Builders.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::CAlarmTableModel;
using fbd_test::logDifference;
using fbd_test::makeItlAlm;
using fbd_test::makeRawAlarm;
using log4cplus::ERROR_LOG_LEVEL;
using tqx_app::app_fbd::CFbdAlarmCltApi;
using tqx_app::app_fbd::getFbdAlarmCltApi;
using tqx_app::app_fbd::SFbdAlarmInfo;
using tqx_app::app_fbd::SFbdItlAlmInfo;

struct SArenaAlarm {
  const char* szUuid;
  int nLogicState;
};

// One record of the arena messages, on the heap: what a refusal's record shows of it.
tqx_idlfile::SAlmInfoToAlmClt alarmRecord(const SArenaAlarm& stAlarm) {
  tqx_idlfile::SAlmInfoToAlmClt stAlm;
  stAlm.set_uuid_base64(stAlarm.szUuid);
  stAlm.set_domain_id(1);
  stAlm.set_alm_type(1);
  stAlm.set_key_id_tag("station.bay.breaker.status");
  stAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(stAlarm.nLogicState));
  // Later than the table's start time: not historical in a full synchronisation.
  stAlm.set_time_stamp(4102444800000LL);
  stAlm.set_content(std::string("arena alarm ") + stAlarm.szUuid);
  return stAlm;
}

// An alarm-add message on pArena; its records, strings included, live in the arena.
tqx_idlfile::SAlmCltAddAlm& arenaAlarms(google::protobuf::Arena* pArena,
                                        std::initializer_list<SArenaAlarm> lstAlarms) {
  auto* pMsg = google::protobuf::Arena::CreateMessage<tqx_idlfile::SAlmCltAddAlm>(pArena);
  for (const SArenaAlarm& stAlarm : lstAlarms) *pMsg->add_alm_info() = alarmRecord(stAlarm);
  return *pMsg;
}

// An intelligent-alarm add message on pArena.
tqx_idlfile::SIntelliAlmAdd& arenaItlAlms(
    google::protobuf::Arena* pArena, std::initializer_list<tqx_idlfile::SIntelliAlmInfo> lstAlms) {
  auto* pMsg = google::protobuf::Arena::CreateMessage<tqx_idlfile::SIntelliAlmAdd>(pArena);
  for (const tqx_idlfile::SIntelliAlmInfo& objAlm : lstAlms) *pMsg->add_alm_info() = objAlm;
  return *pMsg;
}

// The four operations that take records over, each fed an arena message with a record that gets
// stored, one that is refused (dropped at once) and, for intelligent alarms, one without raw
// alarms (never stored); then the arena goes, the client answers, and the client goes.
TEST(AlarmCltArenaMessages, RecordsTakenFromAnArenaOutliveTheArenaAndTheClient) {
  boost::shared_ptr<CFbdAlarmCltApi> ptrClient = getFbdAlarmCltApi();
  ASSERT_TRUE(ptrClient);
  SFbdAlarmInfo stKeptAlarm;
  SFbdItlAlmInfo stKeptItlAlm;
  fbd_test::CLogCapture objCapture;
  {
    google::protobuf::Arena objArena;
    tqx_idlfile::SAlmCltAddAlm& rSync = arenaAlarms(&objArena, {{"a1", 0}, {"a2", 0}, {"a1", 2}});
    ptrClient->setAlarmFullSync(1, rSync);
    EXPECT_EQ(rSync.alm_info_size(), 0);
    tqx_idlfile::SAlmCltAddAlm& rAdd = arenaAlarms(&objArena, {{"a3", 2}, {"a2", 0}});
    ptrClient->addAlarm(rAdd);
    EXPECT_EQ(rAdd.alm_info_size(), 0);

    tqx_idlfile::SIntelliAlmAdd& rItlSync = arenaItlAlms(
        &objArena,
        {makeItlAlm("I1", 1, {"a1", "a2"}), makeItlAlm("I0", 1, {}), makeItlAlm("I5", 1, {"a2"})});
    ptrClient->setItlAlmFullSync(1, rItlSync);
    EXPECT_EQ(rItlSync.alm_info_size(), 0);
    tqx_idlfile::SIntelliAlmAdd& rItlAdd = arenaItlAlms(
        &objArena,
        {makeItlAlm("I2", 1, {"a3"}), makeItlAlm("I3", 1, {}), makeItlAlm("I4", 1, {"a1"})});
    ptrClient->addItlAlm(rItlAdd);
    EXPECT_EQ(rItlAdd.alm_info_size(), 0);

    ASSERT_EQ(ptrClient->getAlarmByUuid("a1", stKeptAlarm), 0);
    ASSERT_EQ(ptrClient->getItlAlmByRawAlm(stKeptAlarm, stKeptItlAlm), 0);
  }
  EXPECT_EQ(
      logDifference(
          objCapture,
          {{ERROR_LOG_LEVEL,
            CAlarmTableModel::addRefusalText(alarmRecord({"a2", 0}), alarmRecord({"a2", 0}))},
           {ERROR_LOG_LEVEL,
            "setItlAlmFullSync(): 插入失败，原始告警UUID [a2], 属于多条智能告警！"},
           {ERROR_LOG_LEVEL, "addItlAlm(): 插入失败，原始告警UUID [a1], 属于多条智能告警！"}}),
      "");

  for (const char* szUuid : {"a1", "a2", "a3"}) {
    SFbdAlarmInfo stAlarm;
    ASSERT_EQ(ptrClient->getAlarmByUuid(szUuid, stAlarm), 0) << szUuid;
    EXPECT_EQ(stAlarm.getContent(), std::string("arena alarm ") + szUuid);
    EXPECT_TRUE(ptrClient->isAlarmReturned(stAlarm)) << szUuid;
    EXPECT_FALSE(ptrClient->isAlarmDeleted(stAlarm)) << szUuid;
  }
  EXPECT_EQ(stKeptAlarm.getAlarmStyle(), tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN);
  std::vector<SFbdAlarmInfo> vecAlarms;
  SFbdAlarmInfo stNewest;
  EXPECT_EQ(ptrClient->getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stNewest), 0);
  EXPECT_EQ(vecAlarms.size(), 3u);
  EXPECT_EQ(stNewest.getUuidBase64(), "a3");

  // Raw alarm a1 keeps its first link, a3 links to the added I2; the alarms without raw alarms
  // and the refused ones are not stored.
  const std::vector<std::pair<const char*, const char*>> vecLinks = {
      {"a1", "I1"}, {"a2", "I1"}, {"a3", "I2"}};
  for (const auto& stLink : vecLinks) {
    SFbdItlAlmInfo stItlAlm;
    ASSERT_EQ(ptrClient->getItlAlmByRawAlm(makeRawAlarm(stLink.first), stItlAlm), 0);
    EXPECT_EQ(stItlAlm.getUuidBase64(), stLink.second);
    EXPECT_EQ(stItlAlm.getContent(), std::string("itl ") + stLink.second);
    EXPECT_FALSE(ptrClient->isItlAlmBroken(stItlAlm));
  }
  for (const char* szUuid : {"I0", "I3", "I4", "I5"}) {
    SFbdItlAlmInfo stItlAlm;
    EXPECT_EQ(ptrClient->getItlAlmByUuid(szUuid, stItlAlm), 1) << szUuid;
  }
  SFbdItlAlmInfo stByUuid;
  ASSERT_EQ(ptrClient->getItlAlmByUuid("I1", stByUuid), 0);
  EXPECT_EQ(stByUuid.ptrItlAlm, stKeptItlAlm.ptrItlAlm);
  ASSERT_EQ(stKeptItlAlm.getRawAlmUuid().size(), 2u);
  EXPECT_EQ(*stKeptItlAlm.getRawAlmUuid()[1], "a2");

  // The client goes: the handles are the last owners of their messages.
  ptrClient.reset();
  EXPECT_EQ(stKeptAlarm.getContent(), "arena alarm a1");
  EXPECT_EQ(stKeptItlAlm.getContent(), "itl I1");
}

}  // namespace
