// The alarm table under many threads: handles read the logic state without the table's lock while
// other threads confirm, delete-mark and fully synchronise the very same alarms.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/AlarmTableFixture.h"

namespace {

using fbd_test::CAlarmTableTest;
using fbd_test::logDifference;
using tqx_app::app_fbd::SFbdAlarmInfo;

constexpr int kAlarmCount = 16;
constexpr int kRounds = 150;

// The alarms 0 to kAlarmCount - 1 of domain 1, all in nLogicState.
tqx_idlfile::SAlmCltAddAlm makeDomainList(int nLogicState) {
  tqx_idlfile::SAlmCltAddAlm stMsg;
  for (int i = 0; i < kAlarmCount; ++i) {
    tqx_idlfile::SAlmInfoToAlmClt& rAlm = *stMsg.add_alm_info();
    rAlm.set_uuid_base64(std::to_string(i));
    rAlm.set_domain_id(1);
    rAlm.set_key_id_tag(i % 2 == 0 ? "even" : "odd");
    rAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nLogicState));
  }
  return stMsg;
}

template <class TMsg>
TMsg makeAllUuids() {
  TMsg stMsg;
  for (int i = 0; i < kAlarmCount; ++i) stMsg.add_uuid_base64(std::to_string(i));
  return stMsg;
}

TEST_F(CAlarmTableTest, HandlesReadStatesThatWritersChangeWithoutARace) {
  tqx_idlfile::SAlmCltAddAlm stFirst = makeDomainList(0);
  m_objTable.setAlarmFullSync(1, stFirst);
  std::vector<SFbdAlarmInfo> vecHandles;
  for (int i = 0; i < kAlarmCount; ++i) vecHandles.push_back(stored(std::to_string(i)));

  std::vector<std::thread> vecThreads;
  std::atomic<int> nWritersLeft{3};
  vecThreads.emplace_back([&] {
    auto stMsg = makeAllUuids<tqx_idlfile::SAlmCltCfmAlm>();
    stMsg.mutable_time_stamp()->Resize(kAlarmCount, 0);
    for (int i = 0; i < kAlarmCount; ++i) stMsg.add_key_id_tag("");
    for (int nRound = 0; nRound < kRounds; ++nRound) m_objTable.cfmAlarm(stMsg);
    --nWritersLeft;
  });
  vecThreads.emplace_back([&] {
    auto stMsg = makeAllUuids<tqx_idlfile::SAlmCltDelAlm>();
    for (int nRound = 0; nRound < kRounds; ++nRound) m_objTable.delAlarm(stMsg);
    --nWritersLeft;
  });
  vecThreads.emplace_back([&] {
    // Every full sync carries all alarms, back in state 0 or 2: stored messages stay, states reset.
    for (int nRound = 0; nRound < kRounds; ++nRound) {
      tqx_idlfile::SAlmCltAddAlm stMsg = makeDomainList(nRound % 2 == 0 ? 2 : 0);
      m_objTable.setAlarmFullSync(1, stMsg);
    }
    --nWritersLeft;
  });

  // Readers may only see styles of the states that writers produce (0 to 3, 20 to 23), and every
  // lookup finds the message that the handles share.
  std::atomic<long> nBadStyles{0};
  std::atomic<long> nLostMessages{0};
  for (int nReader = 0; nReader < 2; ++nReader) {
    vecThreads.emplace_back([&] {
      do {
        for (const SFbdAlarmInfo& stAlarm : vecHandles) {
          const tqx_app::app_fbd::EnFbdAlarmStyle enStyle = stAlarm.getAlarmStyle();
          if (enStyle != tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM &&
              enStyle != tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN) {
            ++nBadStyles;
          }
          m_objTable.isAlarmConfirmed(stAlarm);
          m_objTable.isAlarmDeleted(stAlarm);
          if (stored(stAlarm.getUuidBase64()).ptrAlm != stAlarm.ptrAlm) ++nLostMessages;
        }
      } while (nWritersLeft.load() > 0);
    });
  }
  for (std::thread& objThread : vecThreads) objThread.join();

  EXPECT_EQ(nBadStyles.load(), 0);
  EXPECT_EQ(nLostMessages.load(), 0);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
  // Once the writers are done, the states are plain again: one confirm and delete-mark settle both.
  confirm({"0"});
  deleteMark({"0"});
  EXPECT_TRUE(m_objTable.isAlarmConfirmed(vecHandles[0]));
  EXPECT_TRUE(m_objTable.isAlarmDeleted(vecHandles[0]));
}

}  // namespace
