// The alarm table against a deliberately simple model (a vector in arrival order), both driven by
// the same random messages and compared after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/AlarmTableFixture.h"

namespace {

using fbd_test::CAlarmTableTest;
using fbd_test::SAlarmRecord;
using tqx_app::app_fbd::SFbdAlarmInfo;

// One loop sends random alarm messages to the real table and mirrors each one in a plain vector of
// these entries. The model's mutating calls, release aside, return how many log records the table
// should have written, which is why the capture is cleared before each step and counted before the
// comparison starts asking questions. Records draw their uuids from a small shared pool, so
// repeats, misses and re-adds are frequent. After each step the stored set, states, returned marks
// and arrival order must agree, and the first difference ends the run.
struct SModelEntry {
  SAlarmRecord stRecord;
  bool bHistorical = false;
  bool bReturned = false;
  // Sync numbers start at 1, so -1 matches no sync: an entry that came by add() is dropped by the
  // next full sync of its domain unless that sync carries it.
  int nSyncSeq = -1;
};

// The random records also carry state 7, which falls outside both ranges and costs one error each
// time it is noted.
bool isKnownState(int n) { return (n >= 0 && n <= 4) || (n >= 20 && n <= 23); }
bool isReturnState(int n) { return n == 2 || n == 3 || n == 22 || n == 23; }

// The table's rules, written out plainly: entries in arrival order, a key's entries from the newest
// to the oldest found by walking backwards.
class CAlarmModel {
 public:
  // Returns the number of ERROR records that the table must write.
  int add(const std::vector<SAlarmRecord>& vecRecords) {
    // Keyed by key id tag and alarm type. A later return in the same message overwrites an earlier
    // one, so marking starts from the last one noted.
    std::map<std::pair<std::string, int>, std::string> mapReturn;
    int nErrors = 0;
    for (std::size_t i = 0; i < vecRecords.size(); ++i) {
      // Neighbours are compared, not the first record with the rest: domains 1, 2, 1 give two
      // errors. The record is still processed.
      if (i > 0 && vecRecords[i].nDomainId != vecRecords[i - 1].nDomainId) ++nErrors;
      SModelEntry* pStored = find(vecRecords[i].strUuid);
      if (pStored != nullptr) {
        ++nErrors;
      } else {
        // The pointer is taken after push_back because growth may move the entries. bHistorical
        // stays false here, even for a time offset of 0 or less.
        m_vecEntries.push_back({vecRecords[i]});
        pStored = &m_vecEntries.back();
      }
      // A repeated uuid is noted with its stored state, so repeating an entry stored in state 7
      // costs two errors: one for the repeat, one for the state.
      nErrors += note(mapReturn, *pStored);
    }
    markReturned(mapReturn);
    return nErrors;
  }

  int fullSync(int nDomainId, const std::vector<SAlarmRecord>& vecRecords) {
    const int nSyncSeq = ++m_nSyncSeq;
    std::map<std::pair<std::string, int>, std::string> mapReturn;
    int nErrors = 0;
    for (const SAlarmRecord& stRecord : vecRecords) {
      // Here each record is measured against the requested domain, and a stray one is still stored
      // or updated under the rules below.
      if (stRecord.nDomainId != nDomainId) ++nErrors;
      SModelEntry* pStored = find(stRecord.strUuid);
      if (pStored != nullptr) {
        // Only the state is taken over. Key id tag, type, domain, historical flag and returned
        // mark stay as first stored.
        pStored->stRecord.nLogicState = stRecord.nLogicState;
      } else {
        m_vecEntries.push_back({stRecord});
        pStored = &m_vecEntries.back();
        pStored->bHistorical = stRecord.nTimeOffsetMs <= 0;
      }
      pStored->nSyncSeq = nSyncSeq;
      nErrors += note(mapReturn, *pStored);
    }
    // Entries of this domain without the current stamp go, so an empty message empties the domain.
    // Other domains are untouched, and the survivors keep their arrival order.
    m_vecEntries.erase(std::remove_if(m_vecEntries.begin(), m_vecEntries.end(),
                                      [&](const SModelEntry& stEntry) {
                                        return stEntry.stRecord.nDomainId == nDomainId &&
                                               stEntry.nSyncSeq != nSyncSeq;
                                      }),
                       m_vecEntries.end());
    markReturned(mapReturn);
    return nErrors;
  }

  // bConfirm: confirming, else delete-marking.
  int advance(const std::vector<std::string>& vecUuids, bool bConfirm) {
    int nErrors = 0;
    for (const std::string& strUuid : vecUuids) {
      SModelEntry* pEntry = find(strUuid);
      if (pEntry == nullptr) {
        ++nErrors;
        continue;
      }
      int& rState = pEntry->stRecord.nLogicState;
      // Confirming turns an even state odd (0 to 1, 22 to 23), and delete-marking adds 20 (1 to
      // 21). State 4 and states already advanced stay put without an error, so both orders lead
      // from 0 to 21.
      if (!isKnownState(rState)) {
        ++nErrors;
      } else if (bConfirm && rState != 4 && rState % 2 == 0) {
        ++rState;
      } else if (!bConfirm && rState < 4) {
        rState += 20;
      }
    }
    return nErrors;
  }

  // An unknown uuid is no error here. The returned mark goes with the entry, so the same uuid
  // added again starts unmarked at the end of the vector.
  void release(const std::vector<std::string>& vecUuids) {
    for (const std::string& strUuid : vecUuids) {
      m_vecEntries.erase(std::remove_if(m_vecEntries.begin(), m_vecEntries.end(),
                                        [&](const SModelEntry& stEntry) {
                                          return stEntry.stRecord.strUuid == strUuid;
                                        }),
                         m_vecEntries.end());
    }
  }

  // The pointer holds only until the vector next grows or shrinks. Both storing paths search here
  // first, which keeps uuids unique.
  SModelEntry* find(const std::string& strUuid) {
    for (SModelEntry& stEntry : m_vecEntries) {
      if (stEntry.stRecord.strUuid == strUuid) return &stEntry;
    }
    return nullptr;
  }

  const std::vector<SModelEntry>& entries() const { return m_vecEntries; }

 private:
  // The stored entry's own key id tag and type count, not the record's.
  static int note(std::map<std::pair<std::string, int>, std::string>& mapReturn,
                  const SModelEntry& stEntry) {
    const int nState = stEntry.stRecord.nLogicState;
    if (isReturnState(nState)) {
      mapReturn[{stEntry.stRecord.strKeyIdTag, stEntry.stRecord.nAlmType}] =
          stEntry.stRecord.strUuid;
    }
    return isKnownState(nState) ? 0 : 1;
  }

  void markReturned(const std::map<std::pair<std::string, int>, std::string>& mapReturn) {
    for (const auto& rItem : mapReturn) {
      bool bFound = false;
      // Marking starts at the noted uuid and runs towards older entries. With a, b, c of one key
      // and type and b noted, b and a are marked while the newer c is not. Nothing clears a mark,
      // even when a later sync resets the state.
      for (auto it = m_vecEntries.rbegin(); it != m_vecEntries.rend(); ++it) {
        if (it->stRecord.strKeyIdTag != rItem.first.first) continue;
        bFound = bFound || it->stRecord.strUuid == rItem.second;
        if (bFound && it->stRecord.nAlmType == rItem.first.second) it->bReturned = true;
      }
    }
  }

  int m_nSyncSeq = 0;
  std::vector<SModelEntry> m_vecEntries;
};

class CAlarmTableModelTest : public CAlarmTableTest {
 protected:
  // The list must not be empty, since size() - 1 would wrap. Repeating a value in it raises its
  // odds.
  template <class T>
  T pick(const std::vector<T>& vecChoices) {
    std::uniform_int_distribution<std::size_t> objDistribution(0, vecChoices.size() - 1);
    return vecChoices[objDistribution(m_objRandom)];
  }
  // A braced list cannot deduce T through the vector overload, so this one takes it and forwards.
  template <class T>
  T pick(std::initializer_list<T> lstChoices) {
    return pick(std::vector<T>(lstChoices));
  }

  SAlarmRecord randomRecord() {
    SAlarmRecord stRecord;
    stRecord.strUuid = pick(m_vecUuids);
    stRecord.nLogicState = pick({0, 1, 2, 3, 4, 20, 21, 22, 23, 0, 1, 7});
    stRecord.strKeyIdTag = pick({"k1", "k2"});
    stRecord.nAlmType = pick({1, 2});
    stRecord.nDomainId = pick({1, 1, 1, 2});
    stRecord.nTimeOffsetMs = pick({-1, 0, 1, 1});
    return stRecord;
  }

  tqx_idlfile::SAlmCltAddAlm toMessage(const std::vector<SAlarmRecord>& vecRecords) {
    tqx_idlfile::SAlmCltAddAlm stMsg;
    for (const SAlarmRecord& stRecord : vecRecords) {
      *stMsg.add_alm_info() = makeAddMsg({stRecord}).alm_info(0);
    }
    return stMsg;
  }

  void expectSameAsModel(int nStep) {
    for (const std::string& strUuid : m_vecUuids) {
      SModelEntry* pEntry = m_objModel.find(strUuid);
      ASSERT_EQ(isStored(strUuid), pEntry != nullptr) << "step " << nStep << " uuid " << strUuid;
      if (pEntry == nullptr) continue;
      ASSERT_EQ(stateOf(strUuid), pEntry->stRecord.nLogicState) << "step " << nStep;
      ASSERT_EQ(isReturned(strUuid), pEntry->bReturned) << "step " << nStep << " uuid " << strUuid;
      ASSERT_EQ(stored(strUuid).getKeyIdTag(), pEntry->stRecord.strKeyIdTag) << "step " << nStep;
    }
    std::string strExpected;
    for (const SModelEntry& stEntry : m_objModel.entries()) {
      // Historical entries are left out of the listing but still count as the newest alarm below.
      if (stEntry.bHistorical) continue;
      if (!strExpected.empty()) strExpected += ' ';
      strExpected += stEntry.stRecord.strUuid;
    }
    SFbdAlarmInfo stNewest;
    std::vector<SFbdAlarmInfo> vecAlarms;
    m_objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stNewest);
    ASSERT_EQ(uuidsOf(vecAlarms), strExpected) << "step " << nStep;
    ASSERT_EQ(stNewest.getUuidBase64(),
              m_objModel.entries().empty() ? "" : m_objModel.entries().back().stRecord.strUuid);
  }

  std::mt19937 m_objRandom{20240611};
  // Short texts, and the uuid shapes that the table keeps decoded, with their near twins.
  const std::vector<std::string> m_vecUuids{"a",
                                            "b",
                                            "c",
                                            "d",
                                            "e",
                                            "f",
                                            "g",
                                            "h",
                                            "i",
                                            "j",
                                            "q83vASNFZ4mrze8BI0VniQ==",
                                            "q83vASNFZ4mrze8BI0VniR==",
                                            "abcdef01-2345-6789-abcd-ef0123456789",
                                            "ABCDEF01-2345-6789-ABCD-EF0123456789"};
  CAlarmModel m_objModel;
};

TEST_F(CAlarmTableModelTest, RandomMessagesLeaveTableAndModelAlike) {
  for (int nStep = 0; nStep < 600; ++nStep) {
    m_objCapture.clear();
    int nExpectedErrors = 0;
    const int nOperation = pick({0, 0, 0, 1, 2, 3, 4});
    std::vector<SAlarmRecord> vecRecords;
    std::vector<std::string> vecUuids;
    const int nCount = pick({0, 1, 2, 3, 4});
    for (int i = 0; i < nCount; ++i) {
      vecRecords.push_back(randomRecord());
      vecUuids.push_back(pick(m_vecUuids));
    }
    if (nOperation == 0) {
      tqx_idlfile::SAlmCltAddAlm stMsg = toMessage(vecRecords);
      m_objTable.addAlarm(stMsg);
      nExpectedErrors = m_objModel.add(vecRecords);
    } else if (nOperation == 1) {
      const int nDomainId = pick({1, 2});
      tqx_idlfile::SAlmCltAddAlm stMsg = toMessage(vecRecords);
      m_objTable.setAlarmFullSync(nDomainId, stMsg);
      nExpectedErrors = m_objModel.fullSync(nDomainId, vecRecords);
    } else if (nOperation == 2 || nOperation == 3) {
      // Both messages are filled, though one is sent, and the confirm's time stamps and key id
      // tags are kept as long as its uuid list.
      auto stCfm = makeUuidMsg<tqx_idlfile::SAlmCltCfmAlm>({});
      auto stDel = makeUuidMsg<tqx_idlfile::SAlmCltDelAlm>({});
      for (const std::string& strUuid : vecUuids) {
        stCfm.add_uuid_base64(strUuid);
        stCfm.add_time_stamp(0);
        stCfm.add_key_id_tag("");
        stDel.add_uuid_base64(strUuid);
      }
      if (nOperation == 2) {
        m_objTable.cfmAlarm(stCfm);
      } else {
        m_objTable.delAlarm(stDel);
      }
      nExpectedErrors = m_objModel.advance(vecUuids, nOperation == 2);
    } else {
      auto stMsg = makeUuidMsg<tqx_idlfile::SAlmCltReleaseAlm>({});
      for (const std::string& strUuid : vecUuids) stMsg.add_uuid_base64(strUuid);
      m_objTable.releaseAlarm(stMsg);
      m_objModel.release(vecUuids);
    }
    ASSERT_EQ(static_cast<int>(m_objCapture.count()), nExpectedErrors) << "step " << nStep;
    expectSameAsModel(nStep);
    // A failed ASSERT inside expectSameAsModel leaves only that helper, so the loop has to stop
    // itself here.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
