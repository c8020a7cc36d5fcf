#pragma once

// A deliberately plain alarm table: entries in a vector in arrival order, every message ever
// stored kept by its number, all lookups by walking. Written from the table's rules (arrival,
// refusal of a known uuid, returned marking, full synchronisation with its generation and sweep,
// the state table of confirming and delete-marking), not from its code. It also says which log
// records the table must write, text for text.

#include <google/protobuf/text_format.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "idl_files/AlarmClient.pb.h"
#include "support/LogCapture.h"

namespace fbd_test {

class CAlarmTableModel {
 public:
  static constexpr int kNone = -1;

  explicit CAlarmTableModel(long long llStartTimeMs) : m_llStartTimeMs(llStartTimeMs) {}

  static bool isKnown(int nState) {
    return (nState >= 0 && nState <= 4) || (nState >= 20 && nState <= 23);
  }
  static bool isReturnState(int nState) {
    return nState == 2 || nState == 3 || nState == 22 || nState == 23;
  }
  static bool isConfirmedState(int nState) {
    return nState == 1 || nState == 3 || nState == 21 || nState == 23;
  }
  static bool isDeletedState(int nState) { return nState == 4 || (nState >= 20 && nState <= 23); }

  // The record of an addition refused because the uuid is stored: both messages in text format.
  static std::string addRefusalText(const tqx_idlfile::SAlmInfoToAlmClt& stStored,
                                    const tqx_idlfile::SAlmInfoToAlmClt& stRefused) {
    return "addAlarm(): 插入失败，非预期！原有告警信息：\n" + text(stStored) +
           "\n插入失败的新告警信息：\n" + text(stRefused);
  }

  // Each record becomes a message of its own number, stored or refused.
  void add(const std::vector<tqx_idlfile::SAlmInfoToAlmClt>& vecRecords) {
    if (vecRecords.empty()) return;
    TReturnMap mapReturn;
    for (size_t i = 0; i < vecRecords.size(); ++i) {
      const tqx_idlfile::SAlmInfoToAlmClt& stRecord = vecRecords[i];
      if (i > 0 && stRecord.domain_id() != vecRecords[i - 1].domain_id()) {
        error("addAlarm(): 同一条消息中的告警有不同的域ID[" + std::to_string(stRecord.domain_id()) +
              "," + std::to_string(vecRecords[i - 1].domain_id()) + "]，检查程序！");
      }
      const int nMsg = newMessage(stRecord);
      int nEntry = findEntry(stRecord.uuid_base64());
      if (nEntry == kNone) {
        m_vecEntries.push_back({nMsg, false, false, -1});
        nEntry = static_cast<int>(m_vecEntries.size()) - 1;
      } else {
        error(addRefusalText(message(m_vecEntries[nEntry].nMsg), message(nMsg)));
      }
      note(mapReturn, nEntry, "addAlarm()");
    }
    markReturned(mapReturn);
  }

  void fullSync(int nDomainId, const std::vector<tqx_idlfile::SAlmInfoToAlmClt>& vecRecords) {
    const int nSyncSeq = ++m_nSyncSeq;
    TReturnMap mapReturn;
    for (const tqx_idlfile::SAlmInfoToAlmClt& stRecord : vecRecords) {
      if (stRecord.domain_id() != nDomainId) {
        error("setAlarmFullSync(): 告警有不同的域ID[" + std::to_string(stRecord.domain_id()) + "," +
              std::to_string(nDomainId) + "]，检查程序！");
      }
      const int nMsg = newMessage(stRecord);
      int nEntry = findEntry(stRecord.uuid_base64());
      if (nEntry == kNone) {
        m_vecEntries.push_back({nMsg, stRecord.time_stamp() <= m_llStartTimeMs, false, -1});
        nEntry = static_cast<int>(m_vecEntries.size()) - 1;
      } else {
        mutableMessage(m_vecEntries[nEntry].nMsg)
            .set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(stRecord.logic_state()));
      }
      m_vecEntries[nEntry].nSyncSeq = nSyncSeq;
      note(mapReturn, nEntry, "setAlarmFullSync()");
    }
    // The sweep keeps the entries' order; the return map names messages, not places.
    std::vector<SEntry> vecKept;
    for (const SEntry& stEntry : m_vecEntries) {
      if (message(stEntry.nMsg).domain_id() != nDomainId || stEntry.nSyncSeq == nSyncSeq) {
        vecKept.push_back(stEntry);
      }
    }
    m_vecEntries.swap(vecKept);
    markReturned(mapReturn);
  }

  void confirm(const std::vector<std::string>& vecUuids, int nStampCount, int nTagCount) {
    if (vecUuids.empty()) return;
    const int nCount = static_cast<int>(vecUuids.size());
    if (nStampCount != nCount || nTagCount != nCount) {
      error("cfmAlarm(): uuid_base64、time_stamp、key_id_tag 数量不一致，检查程序！");
    }
    for (const std::string& strUuid : vecUuids) {
      const int nEntry = findEntry(strUuid);
      if (nEntry == kNone) {
        error("cfmAlarm(): 告警未找到，非预期！");
        continue;
      }
      tqx_idlfile::SAlmInfoToAlmClt& rMsg = mutableMessage(m_vecEntries[nEntry].nMsg);
      const int nState = rMsg.logic_state();
      if (!isKnown(nState)) {
        error("cfmAlarm(): 非法值 logic_state = " + std::to_string(nState));
      } else if (nState == 0 || nState == 2 || nState == 20 || nState == 22) {
        rMsg.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nState + 1));
      }
    }
  }

  void deleteMark(const std::vector<std::string>& vecUuids) {
    for (const std::string& strUuid : vecUuids) {
      const int nEntry = findEntry(strUuid);
      if (nEntry == kNone) {
        error("delAlarm(): 告警未找到，非预期！");
        continue;
      }
      tqx_idlfile::SAlmInfoToAlmClt& rMsg = mutableMessage(m_vecEntries[nEntry].nMsg);
      const int nState = rMsg.logic_state();
      if (!isKnown(nState)) {
        error("delAlarm(): 非法值，logic_state == " + std::to_string(nState));
      } else if (nState >= 0 && nState <= 3) {
        rMsg.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nState + 20));
      }
    }
  }

  void release(const std::vector<std::string>& vecUuids) {
    for (const std::string& strUuid : vecUuids) {
      const int nEntry = findEntry(strUuid);
      if (nEntry != kNone) m_vecEntries.erase(m_vecEntries.begin() + nEntry);
    }
  }

  // ---- queries; a handle is a message number or kNone ----

  int lastAlarm() {
    if (m_vecEntries.empty()) {
      m_vecLog.push_back({log4cplus::INFO_LOG_LEVEL, "getLastAlarm(): 当前没有任何告警，返回失败"});
      return kNone;
    }
    return m_vecEntries.back().nMsg;
  }

  // The messages listed after nLast, and the newest message (kNone for an empty table).
  std::pair<std::vector<int>, int> alarmsAfter(int nLast) const {
    if (m_vecEntries.empty()) return {{}, kNone};
    size_t nStart = 0;
    if (nLast != kNone) {
      const int nEntry = findEntry(message(nLast).uuid_base64());
      if (nEntry != kNone) nStart = static_cast<size_t>(nEntry) + 1;
    }
    std::vector<int> vecListed;
    for (size_t i = nStart; i < m_vecEntries.size(); ++i) {
      if (!m_vecEntries[i].bHistorical) vecListed.push_back(m_vecEntries[i].nMsg);
    }
    return {vecListed, m_vecEntries.back().nMsg};
  }

  int byUuid(const std::string& strUuid) const {
    const int nEntry = findEntry(strUuid);
    return nEntry == kNone ? kNone : m_vecEntries[nEntry].nMsg;
  }

  bool isReturned(int nHandle) const {
    if (nHandle == kNone) return false;
    const int nEntry = findEntry(message(nHandle).uuid_base64());
    return nEntry != kNone && m_vecEntries[nEntry].bReturned;
  }

  bool isConfirmed(int nHandle) {
    if (nHandle == kNone) return false;
    const int nState = message(nHandle).logic_state();
    if (!isKnown(nState)) {
      error("isAlarmConfirmed(): 非预期的logic_state = " + std::to_string(nState));
      return false;
    }
    return isConfirmedState(nState);
  }

  bool isDeleted(int nHandle) {
    if (nHandle == kNone) return true;
    const int nEntry = findEntry(message(nHandle).uuid_base64());
    if (nEntry == kNone) return true;
    const int nState = message(m_vecEntries[nEntry].nMsg).logic_state();
    if (!isKnown(nState)) {
      error("isAlarmDeleted(): 非预期的logic_state = " + std::to_string(nState));
      return false;
    }
    return isDeletedState(nState);
  }

  const tqx_idlfile::SAlmInfoToAlmClt& message(int nMsg) const { return m_vecMessages[nMsg]; }
  int messageCount() const { return static_cast<int>(m_vecMessages.size()); }
  size_t size() const { return m_vecEntries.size(); }

  // The records the table must have written since the last call.
  std::vector<SExpectedRecord> takeLog() {
    std::vector<SExpectedRecord> vecLog;
    vecLog.swap(m_vecLog);
    return vecLog;
  }

 private:
  struct SEntry {
    int nMsg;
    bool bHistorical;
    bool bReturned;
    int nSyncSeq;
  };
  // (key id tag, alarm type) -> the message of the last entry noted in a return state.
  using TReturnMap = std::map<std::pair<std::string, int>, int>;

  tqx_idlfile::SAlmInfoToAlmClt& mutableMessage(int nMsg) { return m_vecMessages[nMsg]; }

  int newMessage(const tqx_idlfile::SAlmInfoToAlmClt& stRecord) {
    m_vecMessages.push_back(stRecord);
    return static_cast<int>(m_vecMessages.size()) - 1;
  }

  int findEntry(const std::string& strUuid) const {
    for (size_t i = 0; i < m_vecEntries.size(); ++i) {
      if (message(m_vecEntries[i].nMsg).uuid_base64() == strUuid) return static_cast<int>(i);
    }
    return kNone;
  }

  // The stored entry's own state decides, not the record's.
  void note(TReturnMap& mapReturn, int nEntry, const std::string& strOperation) {
    const tqx_idlfile::SAlmInfoToAlmClt& rMsg = message(m_vecEntries[nEntry].nMsg);
    const int nState = rMsg.logic_state();
    if (!isKnown(nState)) {
      error(strOperation + ": 非预期的logic_state = " + std::to_string(nState));
    } else if (isReturnState(nState)) {
      mapReturn[{rMsg.key_id_tag(), rMsg.alm_type()}] = m_vecEntries[nEntry].nMsg;
    }
  }

  // From the noted message's entry back to the oldest: every entry of its key id tag and type.
  void markReturned(const TReturnMap& mapReturn) {
    for (const auto& rItem : mapReturn) {
      bool bFromHere = false;
      for (size_t i = m_vecEntries.size(); i-- > 0;) {
        const tqx_idlfile::SAlmInfoToAlmClt& rMsg = message(m_vecEntries[i].nMsg);
        if (rMsg.key_id_tag() != rItem.first.first) continue;
        bFromHere = bFromHere || m_vecEntries[i].nMsg == rItem.second;
        if (bFromHere && rMsg.alm_type() == rItem.first.second) m_vecEntries[i].bReturned = true;
      }
    }
  }

  static std::string text(const tqx_idlfile::SAlmInfoToAlmClt& stMsg) {
    std::string strText;
    google::protobuf::TextFormat::PrintToString(stMsg, &strText);
    return strText;
  }

  void error(const std::string& strText) {
    m_vecLog.push_back({log4cplus::ERROR_LOG_LEVEL, strText});
  }

  const long long m_llStartTimeMs;
  int m_nSyncSeq = 0;
  std::vector<tqx_idlfile::SAlmInfoToAlmClt> m_vecMessages;
  std::vector<SEntry> m_vecEntries;
  std::vector<SExpectedRecord> m_vecLog;
};

}  // namespace fbd_test
