// The embedded-SQL peer of the alarm table: the same data model in an in-memory SQLite database
// (arrival order as the row id, unique uuid, indices on domain and key id tag), prepared
// statements, one transaction per message, and the same work per message: insert each record,
// refuse a known uuid (and read the stored alarm's state, as the table does), and mark the
// returned alarms with one UPDATE per key id tag and alarm type.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "idl_files/AlarmClient.pb.h"
#include "support/SqliteDb.h"

namespace fbd_bench {

// One alarm read back from the peer: what a handle of the library gives access to.
struct SPeerAlarm {
  int64_t llSeq = 0;
  std::string strUuid;
  int nDomainId = 0;
  int nAlmType = 0;
  std::string strKeyIdTag;
  int nLogicState = 0;
  int64_t llTimeStamp = 0;
  int nPriority = 0;
  std::string strContent;
};

class CSqliteAlarmPeer {
 public:
  CSqliteAlarmPeer()
      : m_objSchema(m_objDb),
        m_objBegin(m_objDb, "BEGIN"),
        m_objCommit(m_objDb, "COMMIT"),
        m_objInsert(m_objDb,
                    "INSERT INTO alarm(uuid, domain_id, alm_type, key_id_tag, logic_state, "
                    "time_stamp, priority, content) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        m_objStoredByUuid(
            m_objDb, "SELECT seq, alm_type, key_id_tag, logic_state FROM alarm WHERE uuid = ?"),
        m_objMarkReturned(m_objDb,
                          "UPDATE alarm SET returned = 1 WHERE key_id_tag = ? AND alm_type = ? AND "
                          "seq <= ?"),
        m_objByUuid(m_objDb,
                    "SELECT seq, uuid, domain_id, alm_type, key_id_tag, logic_state, time_stamp, "
                    "priority, content FROM alarm WHERE uuid = ?"),
        m_objDeletedByUuid(m_objDb, "SELECT logic_state FROM alarm WHERE uuid = ?"),
        m_objReturnedByUuid(m_objDb, "SELECT returned FROM alarm WHERE uuid = ?"),
        m_objDeleteByUuid(m_objDb, "DELETE FROM alarm WHERE uuid = ?") {}

  // Applies the records of objMsg in one transaction; the message is only read.
  void addAlarm(const tqx_idlfile::SAlmCltAddAlm& objMsg) {
    if (objMsg.alm_info_size() == 0) return;
    // (key id tag, alarm type) -> row id of the last alarm of the message in a return state.
    std::map<std::pair<std::string, int>, int64_t> mapReturn;
    run(m_objBegin);
    for (const tqx_idlfile::SAlmInfoToAlmClt& objAlm : objMsg.alm_info()) {
      int64_t llSeq = 0;
      int nAlmType = objAlm.alm_type();
      std::string strKeyIdTag = objAlm.key_id_tag();
      int nState = objAlm.logic_state();
      bool bKnown = false;
      m_objInsert.bind(1, objAlm.uuid_base64())
          .bind(2, objAlm.domain_id())
          .bind(3, objAlm.alm_type())
          .bind(4, objAlm.key_id_tag())
          .bind(5, objAlm.logic_state())
          .bind(6, objAlm.time_stamp())
          .bind(7, objAlm.priority())
          .bind(8, objAlm.content());
      m_objInsert.step(&bKnown);
      m_objInsert.reset();
      if (bKnown) {
        // The stored alarm stays and its state decides the marking.
        m_objStoredByUuid.bind(1, objAlm.uuid_base64());
        if (!m_objStoredByUuid.step()) std::abort();
        llSeq = m_objStoredByUuid.columnInt(0);
        nAlmType = static_cast<int>(m_objStoredByUuid.columnInt(1));
        strKeyIdTag = m_objStoredByUuid.columnText(2);
        nState = static_cast<int>(m_objStoredByUuid.columnInt(3));
        m_objStoredByUuid.reset();
      } else {
        llSeq = sqlite3_last_insert_rowid(m_objDb.handle());
      }
      if (nState == 2 || nState == 3 || nState == 22 || nState == 23) {
        mapReturn[std::make_pair(std::move(strKeyIdTag), nAlmType)] = llSeq;
      }
    }
    for (const auto& objItem : mapReturn) {
      m_objMarkReturned.bind(1, objItem.first.first)
          .bind(2, objItem.first.second)
          .bind(3, objItem.second);
      m_objMarkReturned.step();
      m_objMarkReturned.reset();
    }
    run(m_objCommit);
  }

  bool getAlarmByUuid(const std::string& strUuid, SPeerAlarm& stOut) {
    m_objByUuid.bind(1, strUuid);
    const bool bFound = m_objByUuid.step();
    if (bFound) {
      stOut.llSeq = m_objByUuid.columnInt(0);
      stOut.strUuid = m_objByUuid.columnText(1);
      stOut.nDomainId = static_cast<int>(m_objByUuid.columnInt(2));
      stOut.nAlmType = static_cast<int>(m_objByUuid.columnInt(3));
      stOut.strKeyIdTag = m_objByUuid.columnText(4);
      stOut.nLogicState = static_cast<int>(m_objByUuid.columnInt(5));
      stOut.llTimeStamp = m_objByUuid.columnInt(6);
      stOut.nPriority = static_cast<int>(m_objByUuid.columnInt(7));
      stOut.strContent = m_objByUuid.columnText(8);
    }
    m_objByUuid.reset();
    return bFound;
  }

  // As the table answers: an alarm that is not stored counts as deleted.
  bool isAlarmDeleted(const std::string& strUuid) {
    m_objDeletedByUuid.bind(1, strUuid);
    bool bDeleted = true;
    if (m_objDeletedByUuid.step()) {
      const int64_t llState = m_objDeletedByUuid.columnInt(0);
      bDeleted = llState == 4 || (llState >= 20 && llState <= 23);
    }
    m_objDeletedByUuid.reset();
    return bDeleted;
  }

  bool isAlarmReturned(const std::string& strUuid) {
    m_objReturnedByUuid.bind(1, strUuid);
    const bool bReturned = m_objReturnedByUuid.step() && m_objReturnedByUuid.columnInt(0) != 0;
    m_objReturnedByUuid.reset();
    return bReturned;
  }

  // Removes the alarms of these uuids in one transaction (the benchmarks' untimed clean-up).
  void releaseAlarms(const std::vector<std::string>& vecUuids) {
    run(m_objBegin);
    for (const std::string& strUuid : vecUuids) {
      m_objDeleteByUuid.bind(1, strUuid);
      m_objDeleteByUuid.step();
      m_objDeleteByUuid.reset();
    }
    run(m_objCommit);
  }

 private:
  // Creates the table before any statement is prepared against it.
  struct SSchema {
    explicit SSchema(CSqliteDb& rDb) {
      rDb.exec(
          "CREATE TABLE alarm(seq INTEGER PRIMARY KEY, uuid TEXT NOT NULL UNIQUE, "
          "domain_id INTEGER NOT NULL, alm_type INTEGER NOT NULL, key_id_tag TEXT NOT NULL, "
          "logic_state INTEGER NOT NULL, time_stamp INTEGER NOT NULL, priority INTEGER NOT NULL, "
          "content TEXT NOT NULL, returned INTEGER NOT NULL DEFAULT 0, "
          "historical INTEGER NOT NULL DEFAULT 0, sync_seq INTEGER NOT NULL DEFAULT -1)");
      rDb.exec("CREATE INDEX alarm_domain ON alarm(domain_id)");
      rDb.exec("CREATE INDEX alarm_key_id_tag ON alarm(key_id_tag)");
    }
  };

  static void run(CSqliteStmt& rStmt) {
    rStmt.step();
    rStmt.reset();
  }

  CSqliteDb m_objDb;
  SSchema m_objSchema;
  CSqliteStmt m_objBegin;
  CSqliteStmt m_objCommit;
  CSqliteStmt m_objInsert;
  CSqliteStmt m_objStoredByUuid;
  CSqliteStmt m_objMarkReturned;
  CSqliteStmt m_objByUuid;
  CSqliteStmt m_objDeletedByUuid;
  CSqliteStmt m_objReturnedByUuid;
  CSqliteStmt m_objDeleteByUuid;
};

}  // namespace fbd_bench
