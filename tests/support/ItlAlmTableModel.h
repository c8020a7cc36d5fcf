#pragma once

// A deliberately plain intelligent-alarm table: links from raw-alarm uuids to messages in a vector
// in insertion order, every message ever stored kept by its number, all lookups by walking. The
// first entry of an intelligent-alarm uuid is its most recently inserted link still present.
// Written from the table's rules, not from its code; it also says which log records the table
// must write, text for text.

#include <string>
#include <vector>

#include "idl_files/IntelliAlarm.pb.h"
#include "support/LogCapture.h"

namespace fbd_test {

class CItlAlmTableModel {
 public:
  static constexpr int kNone = -1;

  void fullSync(int nDomainId, const std::vector<tqx_idlfile::SIntelliAlmInfo>& vecRecords) {
    std::vector<SLink> vecKept;
    for (const SLink& stLink : m_vecLinks) {
      if (message(stLink.nMsg).domain_id() != nDomainId) vecKept.push_back(stLink);
    }
    m_vecLinks.swap(vecKept);
    for (const tqx_idlfile::SIntelliAlmInfo& stRecord : vecRecords) {
      if (stRecord.domain_id() != nDomainId) {
        error("setItlAlmFullSync(): 告警有不同的域ID[" + std::to_string(stRecord.domain_id()) +
              "," + std::to_string(nDomainId) + "]，检查程序！");
      }
      link(stRecord, "setItlAlmFullSync()");
    }
  }

  void add(const std::vector<tqx_idlfile::SIntelliAlmInfo>& vecRecords) {
    for (size_t i = 0; i < vecRecords.size(); ++i) {
      if (i > 0 && vecRecords[i].domain_id() != vecRecords[i - 1].domain_id()) {
        error("addItlAlm(): 同一条消息中的告警有不同的域ID[" +
              std::to_string(vecRecords[i].domain_id()) + "," +
              std::to_string(vecRecords[i - 1].domain_id()) + "]，检查程序！");
      }
      link(vecRecords[i], "addItlAlm()");
    }
  }

  // nState 2 deletes, 3 breaks; the first entry's message takes it.
  void setState(const std::vector<std::string>& vecUuids, int nState) {
    const std::string strOperation = nState == 2 ? "delItlAlm()" : "breakItlAlm()";
    for (const std::string& strUuid : vecUuids) {
      const int nMsg = byUuid(strUuid);
      if (nMsg == kNone) {
        error(strOperation + ": 告警未找到，非预期！");
        continue;
      }
      m_vecMessages[nMsg].set_logic_state(static_cast<tqx_idlfile::enIntelliAlmLogicState>(nState));
    }
  }

  void release(const std::vector<std::string>& vecUuids) {
    for (const std::string& strUuid : vecUuids) {
      std::vector<SLink> vecKept;
      for (const SLink& stLink : m_vecLinks) {
        if (message(stLink.nMsg).uuid_base64() != strUuid) vecKept.push_back(stLink);
      }
      m_vecLinks.swap(vecKept);
    }
  }

  // A raw alarm is named by its uuid; bValid false stands for a null handle.
  int byRawAlm(bool bValid, const std::string& strRawUuid) {
    if (!bValid) {
      error("getItlAlmByRawAlm(): 输入参数 stRawAlm 无效，返回失败");
      return kNone;
    }
    for (const SLink& stLink : m_vecLinks) {
      if (stLink.strRawUuid == strRawUuid) return stLink.nMsg;
    }
    return kNone;
  }

  int byUuid(const std::string& strUuid) const {
    for (size_t i = m_vecLinks.size(); i-- > 0;) {
      if (message(m_vecLinks[i].nMsg).uuid_base64() == strUuid) return m_vecLinks[i].nMsg;
    }
    return kNone;
  }

  // Absent, released and null handles count as both broken and deleted.
  bool isInState(int nHandle, int nState) const {
    if (nHandle == kNone) return true;
    const int nStored = byUuid(message(nHandle).uuid_base64());
    return nStored == kNone || message(nStored).logic_state() == nState;
  }

  const tqx_idlfile::SIntelliAlmInfo& message(int nMsg) const { return m_vecMessages[nMsg]; }
  int messageCount() const { return static_cast<int>(m_vecMessages.size()); }

  std::vector<SExpectedRecord> takeLog() {
    std::vector<SExpectedRecord> vecLog;
    vecLog.swap(m_vecLog);
    return vecLog;
  }

 private:
  struct SLink {
    std::string strRawUuid;
    int nMsg;
  };

  // One link per raw uuid not linked yet; a uuid already linked (here or anywhere) is refused.
  void link(const tqx_idlfile::SIntelliAlmInfo& stRecord, const std::string& strOperation) {
    m_vecMessages.push_back(stRecord);
    const int nMsg = static_cast<int>(m_vecMessages.size()) - 1;
    for (const std::string& strRaw : stRecord.raw_alm_uuid()) {
      bool bLinked = false;
      for (const SLink& stLink : m_vecLinks) bLinked = bLinked || stLink.strRawUuid == strRaw;
      if (bLinked) {
        // The text is a C string: a NUL byte of the uuid ends it.
        error(strOperation + ": 插入失败，原始告警UUID [" + std::string(strRaw.c_str()) +
              "], 属于多条智能告警！");
      } else {
        m_vecLinks.push_back({strRaw, nMsg});
      }
    }
  }

  void error(const std::string& strText) {
    m_vecLog.push_back({log4cplus::ERROR_LOG_LEVEL, strText});
  }

  std::vector<tqx_idlfile::SIntelliAlmInfo> m_vecMessages;
  std::vector<SLink> m_vecLinks;
  std::vector<SExpectedRecord> m_vecLog;
};

}  // namespace fbd_test
