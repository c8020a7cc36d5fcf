/*
 * Turns a stream of choices into alarm messages and feeds each to the real table and to a plain
 * model in lockstep. applyOne picks one operation, applies it to both sides and returns a text
 * when the table breaks a rule at once; compareAll then puts the same questions to both and
 * returns the first difference, or an empty string. Messages are matched by number: makeRecord
 * writes the number the model will give a record into its content. So the records of one message
 * have to reach the model in the order they were built, before the next message is made.
 */
#pragma once

// Drives a fresh alarm table (CAlarmDataMng) and CAlarmTableModel with the same messages and
// compares after every step every query the table answers: by uuid, the newest alarm, the alarms
// after each held handle, returned, confirmed and deleted, the logic state that handles given out
// earlier read, the emptied message lists and the log records, text for text. Used by the
// model-based test (random choices) and the fuzz target (choices from the input).

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "alarm_client/AlarmDataMng.h"
#include "support/AlarmTableModel.h"
#include "support/Builders.h"
#include "support/LogCapture.h"
#include "support/ModelCheck.h"
#include "support/ModelChoices.h"
#include "support/ModelHandles.h"

namespace fbd_test {

// Its operations: messages of every kind, and holding the handle of a stored alarm.
class CAlarmTableModelCheck : public CModelCheck {
 public:
  // The model takes its start time from the table, so both judge time stamps against the same
  // moment. Clearing the capture drops whatever was logged during construction, which the model
  // knows nothing of.
  CAlarmTableModelCheck() : m_objModel(m_objTable.getStartTimeMs()) { m_objCapture.clear(); }

  // Also initialises the table, so it has to run before the first step. An empty string means
  // ready.
  std::string readiness() override {
    return m_objTable.initialize() == 0 ? "" : "the table has no lock";
  }

  // The log is compared last, so that records written by the queries above it count as well. A
  // difference found earlier returns at once and leaves both logs untaken.
  std::string compareAll() override {
    for (const std::string& strUuid : uuidPool()) {
      tqx_app::app_fbd::SFbdAlarmInfo stFound;
      const int nResult = m_objTable.getAlarmByUuid(strUuid, stFound);
      const int nModel = m_objModel.byUuid(strUuid);
      ++m_llComparisons;
      // The table answers 0 for found and 1 for not found, so a model answer of kNone has to meet
      // exactly 1.
      if (nResult != (nModel == CAlarmTableModel::kNone ? 1 : 0)) {
        return "getAlarmByUuid " + printable(strUuid) + " gave " + std::to_string(nResult);
      }
      // Runs after a miss too: stFound then has to name no message, just as the model's kNone
      // does.
      if (std::string strDiff = compareHandle(stFound, nModel); !strDiff.empty()) {
        return "by uuid " + printable(strUuid) + ": " + strDiff;
      }
    }
    // The alarm behind a held handle may have been released or replaced since, yet the handle must
    // still read the message it was given with.
    for (const auto& stHeld : m_objHeld.all()) {
      if (std::string strDiff = compareHandle(stHeld.stHandle, stHeld.nMsg); !strDiff.empty()) {
        return "held handle of message " + std::to_string(stHeld.nMsg) + ": " + strDiff;
      }
      if (std::string strDiff = compareAfter(stHeld.stHandle, stHeld.nMsg); !strDiff.empty()) {
        return strDiff;
      }
    }
    // A default handle stands for a reader that has seen no alarm yet, the starting point that no
    // held handle covers.
    if (std::string strDiff =
            compareAfter(tqx_app::app_fbd::SFbdAlarmInfo(), CAlarmTableModel::kNone);
        !strDiff.empty()) {
      return strDiff;
    }
    tqx_app::app_fbd::SFbdAlarmInfo stLast;
    const int nResult = m_objTable.getLastAlarm(stLast);
    const int nModel = m_objModel.lastAlarm();
    ++m_llComparisons;
    if (nResult != (nModel == CAlarmTableModel::kNone ? 1 : 0) ||
        messageNumberOf(stLast) != nModel) {
      return "getLastAlarm gave message " + std::to_string(messageNumberOf(stLast));
    }
    return compareLog();
  }

 private:
  // Known uuids, the empty uuid and one with a NUL byte inside; a canonical base64 uuid and its
  // twin with the unused bits set (the same bytes), and one hexadecimal uuid in both letter cases.
  static const std::vector<std::string>& uuidPool() {
    // The explicit length 3 keeps the NUL byte; without it the string would end after "a" and
    // equal the first entry. In the base64 pair Q is 16 (010000) and R is 17 (010001): before two
    // padding characters only the upper two bits count, so both give the same bytes.
    static const std::vector<std::string> vecUuids = {"a",
                                                      "b",
                                                      "c",
                                                      "d",
                                                      "e",
                                                      "f",
                                                      "",
                                                      std::string("a\0b", 3),
                                                      "q83vASNFZ4mrze8BI0VniQ==",
                                                      "q83vASNFZ4mrze8BI0VniR==",
                                                      "abcdef01-2345-6789-abcd-ef0123456789",
                                                      "ABCDEF01-2345-6789-ABCD-EF0123456789"};
    return vecUuids;
  }

  // The pool is small on purpose of collisions: with twelve entries, separate messages often name
  // the same uuid.
  std::string pickUuid(CChoices& rChoices) {
    return uuidPool()[rChoices.below(static_cast<uint32_t>(uuidPool().size()))];
  }

  // The draws happen in a fixed order, so moving a line that draws changes which record the same
  // choices produce. Each call uses up one pending number.
  tqx_idlfile::SAlmInfoToAlmClt makeRecord(CChoices& rChoices) {
    // Repeated entries weight the draw: 0, 2 and 3 stand twice. The bound passed to below() is
    // written by hand here and for the arrays that follow, so it has to change along with the
    // array length.
    static const int arrStates[] = {0, 1, 2, 3, 4, 20, 21, 22, 23, 0, 2, 3, 7, -5, 24};
    static const char* const arrKeys[] = {"k1", "k2", ""};
    static const int arrDomains[] = {1, 1, 1, 2, 2, -1};
    // Offsets in milliseconds from the table's start: just before it, exactly at it, and after it.
    // Half of the entries are 1, so many records share a time stamp and the order among equals
    // gets tested.
    static const long long arrOffsets[] = {-1, 0, 1, 1, 1, 1000};
    tqx_idlfile::SAlmInfoToAlmClt stRecord;
    stRecord.set_uuid_base64(pickUuid(rChoices));
    stRecord.set_logic_state(
        static_cast<tqx_idlfile::enAlmLogicState>(arrStates[rChoices.below(15)]));
    stRecord.set_key_id_tag(arrKeys[rChoices.below(3)]);
    stRecord.set_alm_type(1 + static_cast<int>(rChoices.below(2)));
    stRecord.set_domain_id(arrDomains[rChoices.below(6)]);
    // The two extreme stamps leave no room for arithmetic: one less than the minimum or one more
    // than the maximum would overflow.
    if (rChoices.chance(20)) {
      stRecord.set_time_stamp(rChoices.chance(2) ? std::numeric_limits<int64_t>::min()
                                                 : std::numeric_limits<int64_t>::max());
    } else {
      stRecord.set_time_stamp(m_objTable.getStartTimeMs() + arrOffsets[rChoices.below(6)]);
    }
    // The content names the model's message, so a handle tells which message it shares.
    stRecord.set_content(std::to_string(m_objModel.messageCount() + m_nPending++));
    return stRecord;
  }

  std::vector<tqx_idlfile::SAlmInfoToAlmClt> makeRecords(CChoices& rChoices) {
    // Numbering restarts from the model's current count for each message. With 7 messages in the
    // model, three records get the contents "7", "8" and "9".
    m_nPending = 0;
    std::vector<tqx_idlfile::SAlmInfoToAlmClt> vecRecords;
    // Either an empty message or 1 to 4 records.
    const uint32_t nCount = rChoices.chance(6) ? 0 : 1 + rChoices.below(4);
    for (uint32_t i = 0; i < nCount; ++i) vecRecords.push_back(makeRecord(rChoices));
    return vecRecords;
  }

  // Gives 0 to 3 uuids, drawn independently, so a list may repeat a uuid or name one the table
  // does not hold.
  std::vector<std::string> pickUuids(CChoices& rChoices) {
    std::vector<std::string> vecUuids;
    const uint32_t nCount = rChoices.below(4);
    for (uint32_t i = 0; i < nCount; ++i) vecUuids.push_back(pickUuid(rChoices));
    return vecUuids;
  }

  // The case labels set the weights out of twelve: four for adding, two each for full
  // synchronisation, confirmation and holding a handle, one each for deletion and release. A
  // non-empty result reports a failure of the step itself.
  std::string applyOne(CChoices& rChoices) override {
    switch (rChoices.below(12)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const auto vecRecords = makeRecords(rChoices);
        m_strOp = "addAlarm of " + std::to_string(vecRecords.size());
        // The table has to empty the message it is given, so it gets a copy and the model reads
        // the untouched vecRecords.
        tqx_idlfile::SAlmCltAddAlm stMsg = makeAlarmAdd(vecRecords);
        m_objTable.addAlarm(stMsg);
        m_objModel.add(vecRecords);
        return stMsg.alm_info_size() == 0 ? "" : "the message kept its records";
      }
      case 4:
      case 5: {
        static const int arrDomains[] = {1, 2, -1};
        const int nDomainId = arrDomains[rChoices.below(3)];
        // The records draw their own domains, independent of nDomainId, so a synchronisation for
        // domain 1 may carry records of domain 2.
        const auto vecRecords = makeRecords(rChoices);
        m_strOp = "setAlarmFullSync " + std::to_string(nDomainId) + " of " +
                  std::to_string(vecRecords.size());
        tqx_idlfile::SAlmCltAddAlm stMsg = makeAlarmAdd(vecRecords);
        m_objTable.setAlarmFullSync(nDomainId, stMsg);
        m_objModel.fullSync(nDomainId, vecRecords);
        return stMsg.alm_info_size() == 0 ? "" : "the message kept its records";
      }
      case 6:
      case 7: {
        const auto vecUuids = pickUuids(rChoices);
        tqx_idlfile::SAlmCltCfmAlm stMsg;
        for (const std::string& strUuid : vecUuids) stMsg.add_uuid_base64(strUuid);
        // One stamp too few, the right number or one too many: two uuids get 1, 2 or 3 stamps.
        // Without uuids the count can be -1, and the loop then adds none.
        const int nStamps =
            static_cast<int>(vecUuids.size()) - 1 + static_cast<int>(rChoices.below(3));
        const int nTags = static_cast<int>(vecUuids.size()) - (rChoices.chance(4) ? 1 : 0);
        for (int i = 0; i < nStamps; ++i) stMsg.add_time_stamp(i);
        for (int i = 0; i < nTags; ++i) stMsg.add_key_id_tag("k1");
        m_strOp = "cfmAlarm of " + std::to_string(vecUuids.size());
        m_objTable.cfmAlarm(stMsg);
        // The sizes are read back from the message because nStamps and nTags may be -1 where the
        // message holds 0.
        m_objModel.confirm(vecUuids, stMsg.time_stamp_size(), stMsg.key_id_tag_size());
        return "";
      }
      case 8: {
        const auto vecUuids = pickUuids(rChoices);
        tqx_idlfile::SAlmCltDelAlm stMsg;
        for (const std::string& strUuid : vecUuids) stMsg.add_uuid_base64(strUuid);
        m_strOp = "delAlarm of " + std::to_string(vecUuids.size());
        m_objTable.delAlarm(stMsg);
        m_objModel.deleteMark(vecUuids);
        return "";
      }
      case 9: {
        const auto vecUuids = pickUuids(rChoices);
        tqx_idlfile::SAlmCltReleaseAlm stMsg;
        for (const std::string& strUuid : vecUuids) stMsg.add_uuid_base64(strUuid);
        m_strOp = "releaseAlarm of " + std::to_string(vecUuids.size());
        m_objTable.releaseAlarm(stMsg);
        m_objModel.release(vecUuids);
        // The model gets no matching call, so if this changed an alarm or wrote a log record, the
        // next compareAll would report it.
        m_objTable.ignoreAlarmMsg(stMsg);
        return "";
      }
      default: {
        // Hold a handle of a stored alarm for later steps, in place of an older one.
        const std::string strUuid = pickUuid(rChoices);
        m_strOp = "hold the handle of " + printable(strUuid);
        tqx_app::app_fbd::SFbdAlarmInfo stHandle;
        // Nothing is stored under this uuid, so there is no handle to hold and the step ends
        // without a change.
        if (m_objTable.getAlarmByUuid(strUuid, stHandle) != 0) return "";
        m_objHeld.keep(stHandle, rChoices);
        return "";
      }
    }
  }

  // The handle shares the model's message (same fields, the state as it is now) and the three
  // predicates agree.
  std::string compareHandle(const tqx_app::app_fbd::SFbdAlarmInfo& stHandle, int nModel) {
    // Counts the number, the fields and the three predicates up front, even if an early difference
    // ends the comparison.
    m_llComparisons += 5;
    if (messageNumberOf(stHandle) != nModel) {
      return "message " + std::to_string(messageNumberOf(stHandle)) + ", the model " +
             std::to_string(nModel);
    }
    // The numbers agree at this point, so a model message means that the handle has one too and
    // ptrAlm can be read.
    if (nModel != CAlarmTableModel::kNone) {
      const auto& rModelMsg = m_objModel.message(nModel);
      if (stHandle.ptrAlm->SerializeAsString() != rModelMsg.SerializeAsString()) {
        return "fields (logic state " + std::to_string(stHandle.ptrAlm->logic_state()) +
               ", the model " + std::to_string(rModelMsg.logic_state()) + ")";
      }
    }
    // The predicates are compared for kNone as well, which covers their answers for a null handle.
    if (m_objTable.isAlarmReturned(stHandle) != m_objModel.isReturned(nModel)) return "returned";
    if (m_objTable.isAlarmConfirmed(stHandle) != m_objModel.isConfirmed(nModel)) {
      return "confirmed";
    }
    if (m_objTable.isAlarmDeleted(stHandle) != m_objModel.isDeleted(nModel)) return "deleted";
    return "";
  }

  std::string compareAfter(const tqx_app::app_fbd::SFbdAlarmInfo& stLast, int nLast) {
    // Starting with one entry makes a list that was not cleared show up as an extra message.
    std::vector<tqx_app::app_fbd::SFbdAlarmInfo> vecAlarms{stLast};  // cleared by the table
    // Starts as a copy of stLast, so a call that leaves it untouched still names the message the
    // reader had before.
    tqx_app::app_fbd::SFbdAlarmInfo stNewLast(stLast);
    const int nResult = m_objTable.getAlarmsAfter(stLast, vecAlarms, stNewLast);
    const std::pair<std::vector<int>, int> stModel = m_objModel.alarmsAfter(nLast);
    std::vector<int> vecReal;
    for (const auto& stAlarm : vecAlarms) vecReal.push_back(messageNumberOf(stAlarm));
    m_llComparisons += 3;
    // The vectors are compared element by element, so order and repeats count. The text gives only
    // the sizes; equal sizes in it can therefore still mean a different order or different
    // messages.
    if (nResult != 0 || vecReal != stModel.first || messageNumberOf(stNewLast) != stModel.second) {
      return "getAlarmsAfter message " + std::to_string(nLast) + ": " +
             std::to_string(vecReal.size()) + " listed, the model " +
             std::to_string(stModel.first.size()) + "; newest " +
             std::to_string(messageNumberOf(stNewLast)) + ", the model " +
             std::to_string(stModel.second);
    }
    return "";
  }

  // Takes the records from both sides, so it belongs once at the end of a step's comparison.
  std::string compareLog() {
    ++m_llComparisons;
    return logDifference(m_objCapture.take(), m_objModel.takeLog());
  }

  // The order of these members matters. The capture exists before the table can log, the table
  // before the model that asks for its start time, and the held handles are destroyed before the
  // table.
  CLogCapture m_objCapture;
  tqx_app::app_fbd::CAlarmDataMng m_objTable;
  CAlarmTableModel m_objModel;
  CHeldHandles<tqx_app::app_fbd::SFbdAlarmInfo> m_objHeld;
  // Records built for the current message that the model has not stored yet.
  int m_nPending = 0;
};

}  // namespace fbd_test
