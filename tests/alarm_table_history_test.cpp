// Long histories on a few key id tags, as flapping contacts build them: the returned marking ends
// its walk at the first entry of the alarm type that is already marked, and must still mark
// exactly what the plain model marks by walking everything. The histories grow through many
// growths of the bucket arrays, with removals inside them, repeated uuids, several return-state
// records in one message, and full synchronisations that start a marking deep in the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "alarm_client/AlarmDataMng.h"
#include "support/AlarmTableModel.h"
#include "support/ExpectedLog.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::CAlarmTableModel;
using tqx_app::app_fbd::CAlarmDataMng;
using tqx_app::app_fbd::SFbdAlarmInfo;

class CLongHistory {
 public:
  CLongHistory() : m_objModel(m_objTable.getStartTimeMs()) {}

  // The next alarm or return of one contact: two key id tags, mostly alarm type 1.
  tqx_idlfile::SAlmInfoToAlmClt nextChatter(int nDomainId) {
    const int nKey = static_cast<int>(m_objRandom() % 2);
    const int nType = m_objRandom() % 4 == 0 ? 2 : 1;
    bool& rReturnNext = m_arrReturnNext[nKey][nType - 1];
    static const int arrReturnStates[] = {2, 2, 2, 3, 22, 23};
    const int nState = rReturnNext ? arrReturnStates[m_objRandom() % 6] : 0;
    rReturnNext = !rReturnNext;
    m_vecUuids.push_back("u" + std::to_string(m_vecUuids.size()));
    return record(m_vecUuids.back(), "contact." + std::to_string(nKey), nType, nState, nDomainId);
  }

  // A uuid made earlier, most often a recent one.
  const std::string& earlierUuid() {
    const size_t nBack = m_objRandom() % 3 == 0
                             ? m_objRandom() % m_vecUuids.size()
                             : m_objRandom() % std::min<size_t>(40, m_vecUuids.size());
    return m_vecUuids[m_vecUuids.size() - 1 - nBack];
  }

  void add(const std::vector<tqx_idlfile::SAlmInfoToAlmClt>& vecRecords) {
    tqx_idlfile::SAlmCltAddAlm stMsg;
    for (const auto& stRecord : vecRecords) *stMsg.add_alm_info() = stRecord;
    m_objTable.addAlarm(stMsg);
    m_objModel.add(vecRecords);
  }

  void fullSync(int nDomainId, const std::vector<tqx_idlfile::SAlmInfoToAlmClt>& vecRecords) {
    tqx_idlfile::SAlmCltAddAlm stMsg;
    for (const auto& stRecord : vecRecords) *stMsg.add_alm_info() = stRecord;
    m_objTable.setAlarmFullSync(nDomainId, stMsg);
    m_objModel.fullSync(nDomainId, vecRecords);
  }

  void release(const std::string& strUuid) {
    tqx_idlfile::SAlmCltReleaseAlm stMsg;
    stMsg.add_uuid_base64(strUuid);
    m_objTable.releaseAlarm(stMsg);
    m_objModel.release({strUuid});
  }

  // The stored records of domain nDomainId among the uuids made, with the states they now have,
  // each one put back in a return state now and then.
  std::vector<tqx_idlfile::SAlmInfoToAlmClt> storedOfDomain(int nDomainId) {
    std::vector<tqx_idlfile::SAlmInfoToAlmClt> vecRecords;
    for (const std::string& strUuid : m_vecUuids) {
      SFbdAlarmInfo stAlarm;
      if (m_objTable.getAlarmByUuid(strUuid, stAlarm) != 0) continue;
      if (stAlarm.getDomainId() != nDomainId) continue;
      vecRecords.push_back(*stAlarm.ptrAlm);
      if (m_objRandom() % 8 == 0) {
        vecRecords.back().set_logic_state(tqx_idlfile::ALM_LOGIC_UNCFM_RETURN);
      }
    }
    return vecRecords;
  }

  // Empty when every uuid made is stored, and marked returned, alike in the table and the model,
  // and both wrote the same records.
  std::string compare() {
    for (const std::string& strUuid : m_vecUuids) {
      SFbdAlarmInfo stAlarm;
      const bool bStored = m_objTable.getAlarmByUuid(strUuid, stAlarm) == 0;
      const int nModel = m_objModel.byUuid(strUuid);
      if (bStored != (nModel != CAlarmTableModel::kNone)) return strUuid + ": stored";
      if (m_objTable.isAlarmReturned(stAlarm) != m_objModel.isReturned(nModel)) {
        return strUuid + ": returned";
      }
    }
    return fbd_test::compareRecords(m_objCapture, m_objModel.takeLog());
  }

  std::mt19937& random() { return m_objRandom; }
  size_t stored() const { return m_objModel.size(); }

 private:
  tqx_idlfile::SAlmInfoToAlmClt record(const std::string& strUuid, const std::string& strKeyIdTag,
                                       int nType, int nState, int nDomainId) const {
    tqx_idlfile::SAlmInfoToAlmClt stRecord;
    stRecord.set_uuid_base64(strUuid);
    stRecord.set_key_id_tag(strKeyIdTag);
    stRecord.set_alm_type(nType);
    stRecord.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nState));
    stRecord.set_domain_id(nDomainId);
    stRecord.set_time_stamp(m_objTable.getStartTimeMs() + 1);
    return stRecord;
  }

  fbd_test::CLogCapture m_objCapture;
  CAlarmDataMng m_objTable;
  CAlarmTableModel m_objModel;
  std::mt19937 m_objRandom{20261229};
  bool m_arrReturnNext[2][2] = {};
  std::vector<std::string> m_vecUuids;
};

TEST(AlarmTableLongHistory, ReturnedMarksMatchThePlainModel) {
  CLongHistory objHistory;
  std::mt19937& rRandom = objHistory.random();
  constexpr int kSteps = 3000;
  for (int nStep = 1; nStep <= kSteps; ++nStep) {
    const unsigned nChoice = rRandom() % 100;
    // Domain 2 holds one alarm in ten; its full synchronisations leave domain 1's history alone.
    const int nDomainId = rRandom() % 10 == 0 ? 2 : 1;
    if (nChoice < 70) {
      objHistory.add({objHistory.nextChatter(nDomainId)});
    } else if (nChoice < 80) {
      objHistory.add({objHistory.nextChatter(nDomainId), objHistory.nextChatter(nDomainId),
                      objHistory.nextChatter(nDomainId)});
    } else if (nChoice < 88) {
      // A known uuid again, in a return state: the stored entry's own state decides.
      tqx_idlfile::SAlmInfoToAlmClt stRepeat = objHistory.nextChatter(nDomainId);
      stRepeat.set_uuid_base64(objHistory.earlierUuid());
      stRepeat.set_logic_state(tqx_idlfile::ALM_LOGIC_UNCFM_RETURN);
      objHistory.add({stRepeat});
    } else if (nChoice < 97) {
      objHistory.release(objHistory.earlierUuid());
    } else {
      objHistory.fullSync(2, objHistory.storedOfDomain(2));
    }
    if (nStep % 750 == 0) {
      const std::string strDiff = objHistory.compare();
      ASSERT_EQ(strDiff, "") << "after step " << nStep;
    }
  }
  // One full synchronisation of the long domain, carrying it all, some of it returned again.
  objHistory.fullSync(1, objHistory.storedOfDomain(1));
  EXPECT_EQ(objHistory.compare(), "");
  EXPECT_GT(objHistory.stored(), 2000u);
}

}  // namespace
