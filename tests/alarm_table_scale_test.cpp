// The alarm table at shapes that the small model run does not reach, against the plain model:
// long histories on a few key id tags, as flapping contacts build them (the returned marking ends
// its walk at the first entry of the alarm type already marked, and must still mark exactly what
// the model marks by walking everything), and hundreds of distinct domains (the domain index
// grows its bucket array with them). Both grow through many growths of the bucket arrays, with
// removals inside, repeated uuids, several records in one message and full synchronisations.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "alarm_client/AlarmDataMng.h"
#include "support/AlarmTableModel.h"
#include "support/Builders.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::CAlarmTableModel;
using tqx_app::app_fbd::CAlarmDataMng;
using tqx_app::app_fbd::SFbdAlarmInfo;
using TRecords = std::vector<tqx_idlfile::SAlmInfoToAlmClt>;

// The table and its plain model, fed the same messages; the uuids are numbered in order of making.
class CTableBesideModel {
 public:
  CTableBesideModel() : m_objModel(m_objTable.getStartTimeMs()) {}

  // A record of a new uuid, stamped after the table's start (not historical in a full sync).
  tqx_idlfile::SAlmInfoToAlmClt newRecord(const std::string& strKeyIdTag, int nType, int nState,
                                          int nDomainId) {
    m_vecUuids.push_back("u" + std::to_string(m_vecUuids.size()));
    tqx_idlfile::SAlmInfoToAlmClt stRecord;
    stRecord.set_uuid_base64(m_vecUuids.back());
    stRecord.set_key_id_tag(strKeyIdTag);
    stRecord.set_alm_type(nType);
    stRecord.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nState));
    stRecord.set_domain_id(nDomainId);
    stRecord.set_time_stamp(m_objTable.getStartTimeMs() + 1);
    return stRecord;
  }

  // A uuid made earlier, most often a recent one.
  const std::string& earlierUuid() {
    const size_t nBack = m_objRandom() % 3 == 0
                             ? m_objRandom() % m_vecUuids.size()
                             : m_objRandom() % std::min<size_t>(40, m_vecUuids.size());
    return m_vecUuids[m_vecUuids.size() - 1 - nBack];
  }

  void add(const TRecords& vecRecords) {
    tqx_idlfile::SAlmCltAddAlm stMsg = fbd_test::makeAlarmAdd(vecRecords);
    m_objTable.addAlarm(stMsg);
    m_objModel.add(vecRecords);
  }

  void fullSync(int nDomainId, const TRecords& vecRecords) {
    tqx_idlfile::SAlmCltAddAlm stMsg = fbd_test::makeAlarmAdd(vecRecords);
    m_objTable.setAlarmFullSync(nDomainId, stMsg);
    m_objModel.fullSync(nDomainId, vecRecords);
  }

  void release(const std::string& strUuid) {
    tqx_idlfile::SAlmCltReleaseAlm stMsg =
        fbd_test::makeUuidMsg<tqx_idlfile::SAlmCltReleaseAlm>({strUuid});
    m_objTable.releaseAlarm(stMsg);
    m_objModel.release({strUuid});
  }

  // The stored alarms of domain nDomainId, with the states they have now; one in nReturnOneIn is
  // put back in a return state, one in nDropOneIn is left out.
  TRecords storedOfDomain(int nDomainId, unsigned nReturnOneIn, unsigned nDropOneIn) {
    TRecords vecRecords;
    for (const std::string& strUuid : m_vecUuids) {
      SFbdAlarmInfo stAlarm;
      if (m_objTable.getAlarmByUuid(strUuid, stAlarm) != 0) continue;
      if (stAlarm.getDomainId() != nDomainId || m_objRandom() % nDropOneIn == 0) continue;
      vecRecords.push_back(*stAlarm.ptrAlm);
      if (m_objRandom() % nReturnOneIn == 0) {
        vecRecords.back().set_logic_state(tqx_idlfile::ALM_LOGIC_UNCFM_RETURN);
      }
    }
    return vecRecords;
  }

  // Empty when the table and the model store the same uuids in the same arrival order, mark the
  // same ones returned, and wrote the same records.
  std::string compare() {
    std::vector<SFbdAlarmInfo> vecListed;
    SFbdAlarmInfo stNewest;
    m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecListed, stNewest);
    const std::vector<int> vecModel = m_objModel.alarmsAfter(CAlarmTableModel::kNone).first;
    if (vecListed.size() != vecModel.size()) return "arrival order: size";
    for (size_t i = 0; i < vecListed.size(); ++i) {
      if (vecListed[i].getUuidBase64() != m_objModel.message(vecModel[i]).uuid_base64()) {
        return "arrival order at " + std::to_string(i);
      }
    }
    for (const std::string& strUuid : m_vecUuids) {
      SFbdAlarmInfo stAlarm;
      const bool bStored = m_objTable.getAlarmByUuid(strUuid, stAlarm) == 0;
      const int nModel = m_objModel.byUuid(strUuid);
      if (bStored != (nModel != CAlarmTableModel::kNone)) return strUuid + ": stored";
      if (m_objTable.isAlarmReturned(stAlarm) != m_objModel.isReturned(nModel)) {
        return strUuid + ": returned";
      }
    }
    return fbd_test::logDifference(m_objCapture.take(), m_objModel.takeLog());
  }

  std::mt19937& random() { return m_objRandom; }
  size_t stored() const { return m_objModel.size(); }

 private:
  fbd_test::CLogCapture m_objCapture;
  CAlarmDataMng m_objTable;
  CAlarmTableModel m_objModel;
  std::mt19937 m_objRandom{20261229};
  std::vector<std::string> m_vecUuids;
};

// Two contacts whose alarm and return alternate per alarm type, mostly of type 1.
class CFlappingContacts {
 public:
  explicit CFlappingContacts(CTableBesideModel& rWorld) : m_rWorld(rWorld) {}

  tqx_idlfile::SAlmInfoToAlmClt next(int nDomainId) {
    std::mt19937& rRandom = m_rWorld.random();
    const int nKey = static_cast<int>(rRandom() % 2);
    const int nType = rRandom() % 4 == 0 ? 2 : 1;
    bool& rReturnNext = m_arrReturnNext[nKey][nType - 1];
    static const int arrReturnStates[] = {2, 2, 2, 3, 22, 23};
    const int nState = rReturnNext ? arrReturnStates[rRandom() % 6] : 0;
    rReturnNext = !rReturnNext;
    return m_rWorld.newRecord("contact." + std::to_string(nKey), nType, nState, nDomainId);
  }

 private:
  CTableBesideModel& m_rWorld;
  bool m_arrReturnNext[2][2] = {};
};

TEST(AlarmTableAtScale, LongHistoriesOfFlappingContactsAreMarkedAsByTheModel) {
  CTableBesideModel objWorld;
  CFlappingContacts objContacts(objWorld);
  std::mt19937& rRandom = objWorld.random();
  constexpr int kSteps = 2000;
  for (int nStep = 1; nStep <= kSteps; ++nStep) {
    const unsigned nChoice = rRandom() % 100;
    // Domain 2 holds one alarm in ten; its full synchronisations leave domain 1's history alone.
    const int nDomainId = rRandom() % 10 == 0 ? 2 : 1;
    if (nChoice < 70) {
      objWorld.add({objContacts.next(nDomainId)});
    } else if (nChoice < 80) {
      objWorld.add(
          {objContacts.next(nDomainId), objContacts.next(nDomainId), objContacts.next(nDomainId)});
    } else if (nChoice < 88) {
      // A known uuid again, in a return state: the stored entry's own state decides.
      tqx_idlfile::SAlmInfoToAlmClt stRepeat = objContacts.next(nDomainId);
      stRepeat.set_uuid_base64(objWorld.earlierUuid());
      stRepeat.set_logic_state(tqx_idlfile::ALM_LOGIC_UNCFM_RETURN);
      objWorld.add({stRepeat});
    } else if (nChoice < 97) {
      objWorld.release(objWorld.earlierUuid());
    } else {
      objWorld.fullSync(2, objWorld.storedOfDomain(2, 8, 1000000));
    }
    if (nStep % 1000 == 0) {
      ASSERT_EQ(objWorld.compare(), "") << "after step " << nStep;
    }
  }
  // One full synchronisation of the long domain, carrying it all, some of it returned again.
  objWorld.fullSync(1, objWorld.storedOfDomain(1, 8, 1000000));
  EXPECT_EQ(objWorld.compare(), "");
  EXPECT_GT(objWorld.stored(), 1200u);
}

TEST(AlarmTableAtScale, HundredsOfDomainsComeAndGoAsInTheModel) {
  CTableBesideModel objWorld;
  std::mt19937& rRandom = objWorld.random();
  constexpr int kDomains = 600;
  auto newRecord = [&](int nDomainId) {
    const int nState = rRandom() % 20 == 0 ? 2 : 0;
    return objWorld.newRecord("key." + std::to_string(rRandom() % 50), 1, nState, nDomainId);
  };
  constexpr int kSteps = 2000;
  for (int nStep = 1; nStep <= kSteps; ++nStep) {
    const unsigned nChoice = rRandom() % 100;
    const int nDomainId = static_cast<int>(rRandom() % kDomains) - 1;
    if (nChoice < 75) {
      objWorld.add({newRecord(nDomainId)});
    } else if (nChoice < 80) {
      objWorld.add({newRecord(nDomainId), newRecord(nDomainId + 1)});
    } else if (nChoice < 90) {
      objWorld.release(objWorld.earlierUuid());
    } else {
      TRecords vecRecords = objWorld.storedOfDomain(nDomainId, 10, 3);
      if (rRandom() % 2 == 0) vecRecords.push_back(newRecord(nDomainId));
      objWorld.fullSync(nDomainId, vecRecords);
    }
    if (nStep % 500 == 0) {
      ASSERT_EQ(objWorld.compare(), "") << "after step " << nStep;
    }
  }
  // Every domain emptied, then filled again, one alarm each.
  for (int nDomainId = -1; nDomainId < kDomains; ++nDomainId) objWorld.fullSync(nDomainId, {});
  EXPECT_EQ(objWorld.stored(), 0u);
  for (int nDomainId = -1; nDomainId < kDomains; ++nDomainId) objWorld.add({newRecord(nDomainId)});
  EXPECT_EQ(objWorld.compare(), "");
  EXPECT_EQ(objWorld.stored(), static_cast<size_t>(kDomains + 1));
}

}  // namespace
