/*
 * Applies each chosen operation to the real intelligent-alarm table and to a plain model, then
 * asks both the same questions. applyOne builds the message, and compareAll returns the first
 * difference or an empty string. Both sides are matched through message numbers: makeRecords
 * writes into each content the number the model is about to assign, and compareHandle checks it.
 * The model keeps released messages under their numbers, so handles held from earlier steps stay
 * comparable.
 */
#pragma once

// Drives a fresh intelligent-alarm table (CItlAlmDataMng) and CItlAlmTableModel with the same
// messages and compares after every step every query: by uuid, by raw alarm, broken and deleted
// for the found handles and for handles held from earlier steps, the fields (state included) that
// those handles read, the emptied message lists and the log records. Used by the model-based test
// and the fuzz target.

#include <cstdint>
#include <string>
#include <vector>

#include "alarm_client/ItlAlmDataMng.h"
#include "support/Builders.h"
#include "support/ItlAlmTableModel.h"
#include "support/LogCapture.h"
#include "support/ModelCheck.h"
#include "support/ModelChoices.h"
#include "support/ModelHandles.h"

namespace fbd_test {

// Its operations: messages of every kind, a lookup by a null raw-alarm handle, and holding the
// handle of a stored intelligent alarm.
class CItlAlmTableModelCheck : public CModelCheck {
 public:
  // Drops records logged while the members were built, since the model starts with an empty log.
  CItlAlmTableModelCheck() { m_objCapture.clear(); }

  std::string readiness() override {
    return m_objTable.initialize() == 0 ? "" : "the table has no lock";
  }

  // The queries come before the log comparison, so that anything they write is compared in the
  // same step.
  std::string compareAll() override {
    for (const std::string& strUuid : itlUuidPool()) {
      tqx_app::app_fbd::SFbdItlAlmInfo stFound;
      const int nResult = m_objTable.getItlAlmByUuid(strUuid, stFound);
      const int nModel = m_objModel.byUuid(strUuid);
      ++m_llComparisons;
      if (nResult != (nModel == CItlAlmTableModel::kNone ? 1 : 0)) {
        return "getItlAlmByUuid " + printable(strUuid) + " gave " + std::to_string(nResult);
      }
      if (std::string strDiff = compareHandle(stFound, nModel); !strDiff.empty()) {
        return "by uuid " + printable(strUuid) + ": " + strDiff;
      }
    }
    // These lookups all use valid handles. The null handle has its own operation instead, because
    // the model expects an error record for each such lookup.
    for (const std::string& strRaw : rawUuidPool()) {
      if (std::string strDiff = compareByRawAlm(true, strRaw); !strDiff.empty()) return strDiff;
    }
    for (const auto& stHeld : m_objHeld.all()) {
      if (std::string strDiff = compareHandle(stHeld.stHandle, stHeld.nMsg); !strDiff.empty()) {
        return "held handle of message " + std::to_string(stHeld.nMsg) + ": " + strDiff;
      }
    }
    // The model counts a null handle as both broken and deleted, and the table has to agree.
    if (std::string strDiff =
            compareHandle(tqx_app::app_fbd::SFbdItlAlmInfo(), CItlAlmTableModel::kNone);
        !strDiff.empty()) {
      return "null handle: " + strDiff;
    }
    ++m_llComparisons;
    return logDifference(m_objCapture.take(), m_objModel.takeLog());
  }

 private:
  static const std::vector<std::string>& itlUuidPool() {
    // The length 3 keeps the bytes after the NUL, which a plain literal would lose.
    static const std::vector<std::string> vecUuids = {"i1", "i2", "i3", "", std::string("i\0x", 3)};
    return vecUuids;
  }
  static const std::vector<std::string>& rawUuidPool() {
    // With the NUL uuid a refused link also tests the log text: the model expects it cut at the
    // NUL, so the brackets hold just "r".
    static const std::vector<std::string> vecUuids = {"r1", "r2", "r3", "r4",
                                                      "r5", "r6", "",   std::string("r\0z", 3)};
    return vecUuids;
  }

  // The reference points into a static pool and stays valid after the call.
  static const std::string& pickFrom(CChoices& rChoices, const std::vector<std::string>& vecPool) {
    return vecPool[rChoices.below(static_cast<uint32_t>(vecPool.size()))];
  }

  std::vector<tqx_idlfile::SIntelliAlmInfo> makeRecords(CChoices& rChoices) {
    // Mixed domains are wanted: when a record of domain 2 follows one of domain 1 in an addition,
    // the model expects an error naming [2,1] but links the record all the same.
    static const int arrDomains[] = {1, 1, 1, 2, 2, -1};
    // 2 and 3 are the states that isInState is asked about, so a record can arrive already deleted
    // or broken.
    static const int arrStates[] = {0, 0, 1, 2, 3, 5, -1};
    std::vector<tqx_idlfile::SIntelliAlmInfo> vecRecords;
    const uint32_t nCount = rChoices.chance(6) ? 0 : 1 + rChoices.below(3);
    for (uint32_t i = 0; i < nCount; ++i) {
      tqx_idlfile::SIntelliAlmInfo stRecord;
      stRecord.set_uuid_base64(pickFrom(rChoices, itlUuidPool()));
      stRecord.set_domain_id(arrDomains[rChoices.below(6)]);
      stRecord.set_logic_state(
          static_cast<tqx_idlfile::enIntelliAlmLogicState>(arrStates[rChoices.below(7)]));
      // Between 0 and 3 raw uuids. With none, the model stores the message but links nothing, so a
      // lookup by uuid does not find it. A uuid drawn twice, or linked earlier, is refused with an
      // error while the others are linked.
      const uint32_t nRaw = rChoices.below(4);
      for (uint32_t j = 0; j < nRaw; ++j)
        stRecord.add_raw_alm_uuid(pickFrom(rChoices, rawUuidPool()));
      // The content names the model's message, so a handle tells which message it shares.
      stRecord.set_content(std::to_string(m_objModel.messageCount() + static_cast<int>(i)));
      vecRecords.push_back(stRecord);
    }
    return vecRecords;
  }

  // Each draw goes into both the message and the returned list, so table and model see the same
  // uuids in the same order, repeats included.
  template <class TMsg>
  std::vector<std::string> fillUuids(CChoices& rChoices, TMsg& rMsg) {
    std::vector<std::string> vecUuids;
    const uint32_t nCount = rChoices.below(4);
    for (uint32_t i = 0; i < nCount; ++i) {
      vecUuids.push_back(pickFrom(rChoices, itlUuidPool()));
      rMsg.add_uuid_base64(vecUuids.back());
    }
    return vecUuids;
  }

  // Out of twelve values, three add, two synchronise, three hold a handle, and deletion, breaking,
  // release and the null lookup get one each.
  std::string applyOne(CChoices& rChoices) override {
    switch (rChoices.below(12)) {
      case 0:
      case 1:
      case 2: {
        const auto vecRecords = makeRecords(rChoices);
        m_strOp = "addItlAlm of " + std::to_string(vecRecords.size());
        // The message is a copy because the table has to empty it; the model works from
        // vecRecords.
        tqx_idlfile::SIntelliAlmAdd stMsg = makeItlAlmAdd(vecRecords);
        m_objTable.addItlAlm(stMsg);
        m_objModel.add(vecRecords);
        return stMsg.alm_info_size() == 0 ? "" : "the message kept its records";
      }
      case 3:
      case 4: {
        static const int arrDomains[] = {1, 2, -1};
        const int nDomainId = arrDomains[rChoices.below(3)];
        const auto vecRecords = makeRecords(rChoices);
        m_strOp = "setItlAlmFullSync " + std::to_string(nDomainId) + " of " +
                  std::to_string(vecRecords.size());
        tqx_idlfile::SIntelliAlmAdd stMsg = makeItlAlmAdd(vecRecords);
        m_objTable.setItlAlmFullSync(nDomainId, stMsg);
        // The model first drops the links of messages in nDomainId, then links the new records,
        // logging an error for each one of another domain but keeping it.
        m_objModel.fullSync(nDomainId, vecRecords);
        return stMsg.alm_info_size() == 0 ? "" : "the message kept its records";
      }
      case 5: {
        tqx_idlfile::SIntelliAlmDel stMsg;
        const auto vecUuids = fillUuids(rChoices, stMsg);
        m_strOp = "delItlAlm of " + std::to_string(vecUuids.size());
        m_objTable.delItlAlm(stMsg);
        // Deletion only marks: the model keeps the links, so the alarm can still be found by uuid.
        // A uuid without a link gives one error record.
        m_objModel.setState(vecUuids, 2);
        return "";
      }
      case 6: {
        tqx_idlfile::SIntelliAlmBroken stMsg;
        const auto vecUuids = fillUuids(rChoices, stMsg);
        m_strOp = "breakItlAlm of " + std::to_string(vecUuids.size());
        m_objTable.breakItlAlm(stMsg);
        // A message has a single state, so breaking a deleted alarm turns 2 into 3 and it no
        // longer counts as deleted.
        m_objModel.setState(vecUuids, 3);
        return "";
      }
      case 7: {
        tqx_idlfile::SIntelliAlmRelease stMsg;
        const auto vecUuids = fillUuids(rChoices, stMsg);
        m_strOp = "releaseItlAlm of " + std::to_string(vecUuids.size());
        m_objTable.releaseItlAlm(stMsg);
        // Every link of the uuid goes, not just the newest. Handles still held on it then count as
        // both broken and deleted, unless the uuid is linked again.
        m_objModel.release(vecUuids);
        return "";
      }
      case 8:
        m_strOp = "getItlAlmByRawAlm of a null handle";
        // Result and handle are compared here; the error record that the model expects is checked
        // by the next compareAll.
        return compareByRawAlm(false, "");
      default: {
        const std::string& strUuid = pickFrom(rChoices, itlUuidPool());
        m_strOp = "hold the handle of " + printable(strUuid);
        tqx_app::app_fbd::SFbdItlAlmInfo stHandle;
        if (m_objTable.getItlAlmByUuid(strUuid, stHandle) != 0) return "";
        m_objHeld.keep(stHandle, rChoices);
        return "";
      }
    }
  }

  std::string compareHandle(const tqx_app::app_fbd::SFbdItlAlmInfo& stHandle, int nModel) {
    // One each for the number, the fields and the two predicates, counted even when an early
    // difference returns.
    m_llComparisons += 4;
    if (messageNumberOf(stHandle) != nModel) {
      return "message " + std::to_string(messageNumberOf(stHandle)) + ", the model " +
             std::to_string(nModel);
    }
    // The numbers already agree, so when the model has a message the handle has one too and
    // ptrItlAlm can be read.
    if (nModel != CItlAlmTableModel::kNone &&
        stHandle.ptrItlAlm->SerializeAsString() != m_objModel.message(nModel).SerializeAsString()) {
      return "fields (logic state " + std::to_string(stHandle.ptrItlAlm->logic_state()) +
             ", the model " + std::to_string(m_objModel.message(nModel).logic_state()) + ")";
    }
    // The model answers by the handle's uuid, not by its own message. If message 2 is held and
    // message 5 was later linked under the same uuid, the state of 5 decides for both.
    if (m_objTable.isItlAlmBroken(stHandle) != m_objModel.isInState(nModel, 3)) return "broken";
    if (m_objTable.isItlAlmDeleted(stHandle) != m_objModel.isInState(nModel, 2)) return "deleted";
    return "";
  }

  std::string compareByRawAlm(bool bValid, const std::string& strRawUuid) {
    // The valid handle carries a message of its own with only the uuid set, so the lookup has
    // nothing else to go by.
    const tqx_app::app_fbd::SFbdAlarmInfo stRaw =
        bValid ? makeRawAlarm(strRawUuid) : tqx_app::app_fbd::SFbdAlarmInfo();
    tqx_app::app_fbd::SFbdItlAlmInfo stFound;
    const int nResult = m_objTable.getItlAlmByRawAlm(stRaw, stFound);
    const int nModel = m_objModel.byRawAlm(bValid, strRawUuid);
    m_llComparisons += 2;
    if (nResult != (nModel == CItlAlmTableModel::kNone ? 1 : 0) ||
        messageNumberOf(stFound) != nModel) {
      return "getItlAlmByRawAlm " + printable(strRawUuid) + " gave " + std::to_string(nResult) +
             " and message " + std::to_string(messageNumberOf(stFound)) + ", the model " +
             std::to_string(nModel);
    }
    return "";
  }

  // The capture is built before the table, so it can catch what the table logs from the start, and
  // the held handles are destroyed before the table.
  CLogCapture m_objCapture;
  tqx_app::app_fbd::CItlAlmDataMng m_objTable;
  CItlAlmTableModel m_objModel;
  CHeldHandles<tqx_app::app_fbd::SFbdItlAlmInfo> m_objHeld;
};

}  // namespace fbd_test
