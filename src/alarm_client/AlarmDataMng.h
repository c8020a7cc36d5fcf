#pragma once

#include <google/protobuf/message.h>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/shared_ptr.hpp>
#include <map>
#include <string>
#include <vector>

#include "TableLock.h"
#include "alarm_client/AlarmLogicState.h"
#include "app_fbd/FbdAlarmInfo.h"
#include "idl_files/AlarmClient.pb.h"

namespace tqx_app {
namespace app_fbd {

// Milliseconds since 1970-01-01 00:00 UTC by the wall clock.
long long getCurrentTimeMs();

// The alarm client's table of plain alarms: a local copy of the platform's alarm list, kept current
// by the alarm-server messages that the application passes in, and queried by its diagrams.
//
// Locking: one CTableMutex (m_pMutex). The queries getLastAlarm, getAlarmsAfter,
// getAlarmByUuid, isAlarmReturned, isAlarmConfirmed and isAlarmDeleted take it shared; addAlarm,
// setAlarmFullSync, cfmAlarm, delAlarm and releaseAlarm take it exclusive, each from its first
// table access to its end, log records included. While holding it an operation takes no other lock
// of the library but a logic-state stripe (AlarmLogicState.h), which is always innermost. The
// stored messages are shared with SFbdAlarmInfo handles that read them without m_pMutex; the table
// changes only their logic_state, and only through writeAlmLogicState.
class CAlarmDataMng {
 public:
  // One stored alarm. Only the message's uuid, domain and key id tag are keys; the flags and the
  // generation are changed in place (hence mutable) without re-indexing, under the exclusive lock.
  struct SAlarmEntry {
    explicit SAlarmEntry(boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt> ptrAlmIn);

    const std::string& getUuidBase64() const;
    int getDomainId() const;
    const std::string& getKeyIdTag() const;

    // Inserted by a full synchronisation with a time stamp not after the table's start time; left
    // out by getAlarmsAfter. Never cleared.
    mutable bool bHistorical;
    // Marked by a later or its own record in a return state. Never cleared.
    mutable bool bReturned;
    // Generation of the last full synchronisation that carried the alarm; -1 when only added.
    mutable int nSyncSeq;
    // The stored message, shared with the handles given out.
    boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt> ptrAlm;
  };

  // Key of the return map: a key id tag (the text inside a stored message) and an alarm type.
  struct SKeyIdTag_AlmType {
    const std::string* pKeyIdTag;
    int nAlmType;
    // By the key id tag texts, then by the alarm type.
    bool operator<(const SKeyIdTag_AlmType& stOther) const;
  };
  // Per key id tag and alarm type: the last alarm of one message in a return state.
  using TReturnMap = std::map<SKeyIdTag_AlmType, boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt>>;

  // Alarms per bucket of the domain index. A plant has a handful of domains, while the default
  // load factor keeps a bucket per alarm in this index: most would stay empty. With this factor the
  // bucket array stays small and a lookup still meets about one domain's group per bucket. Should
  // the table hold more domains than buckets (a garbled feed), the bucket array grows with the
  // number of domains instead, so that an insertion never walks thousands of groups.
  static constexpr float kDomainIndexLoadFactor = 4096.0f;

  CAlarmDataMng();
  ~CAlarmDataMng();
  CAlarmDataMng(const CAlarmDataMng&) = delete;
  CAlarmDataMng& operator=(const CAlarmDataMng&) = delete;

  // 0 when the lock exists; otherwise an ERROR record and 1.
  int initialize();

  // The wall-clock time of construction in milliseconds; a full synchronisation counts alarms
  // stamped at or before it as historical.
  long long getStartTimeMs() const;

  // 0 with stAlarm sharing the newest alarm (historical or not); 1 with a null stAlarm and an INFO
  // record when the table is empty.
  int getLastAlarm(SFbdAlarmInfo& stAlarm) const;

  // Fills vecAlarms (cleared first) with the non-historical alarms that arrived after stLast, in
  // arrival order; from the first alarm when stLast is null or no longer stored. stNewLast shares
  // the newest alarm, historical or not, or is null for an empty table: passing it as the next
  // stLast delivers each alarm once. Always 0.
  int getAlarmsAfter(const SFbdAlarmInfo& stLast, std::vector<SFbdAlarmInfo>& vecAlarms,
                     SFbdAlarmInfo& stNewLast) const;

  // 0 with stAlarm sharing the alarm of strUuid; 1 with a null stAlarm when it is not stored.
  int getAlarmByUuid(const std::string& strUuid, SFbdAlarmInfo& stAlarm) const;

  // Whether the stored alarm of stAlarm's uuid has been marked returned; false for a null handle or
  // an alarm not stored.
  bool isAlarmReturned(const SFbdAlarmInfo& stAlarm) const;

  // Whether the logic state of stAlarm's own message is a confirmed one (1, 3, 21, 23); false for a
  // null handle, and false with an ERROR record for an unknown state.
  bool isAlarmConfirmed(const SFbdAlarmInfo& stAlarm) const;

  // Whether the stored alarm of stAlarm's uuid is deleted (4, 20 to 23); true for a null handle or
  // an alarm not stored; false with an ERROR record for an unknown state.
  bool isAlarmDeleted(const SFbdAlarmInfo& stAlarm) const;

  // Takes the records of stMsg over (its list ends empty) and appends each new uuid to the arrival
  // order; then marks the alarms older than each return-state record of a key id tag and alarm type
  // as returned. ERROR records for a record of another domain than the one before it (stored all
  // the same), for a known uuid (the stored alarm stays as it is, the record is dropped) and for an
  // unknown logic state (stored, marks nothing). An empty list changes nothing.
  void addAlarm(tqx_idlfile::SAlmCltAddAlm& stMsg);

  // Applies the complete alarm list of domain nDomainId: takes the records of stMsg over (its list
  // ends empty), inserts new uuids (historical when stamped at or before the start time), copies
  // the logic state of a known uuid's record into the stored alarm, removes every alarm of the
  // domain that the list does not carry, and marks returned alarms as addAlarm does. ERROR records
  // for a record of another domain (handled like the others) and for an unknown logic state.
  void setAlarmFullSync(int nDomainId, tqx_idlfile::SAlmCltAddAlm& stMsg);

  // Confirms the alarms of stMsg's uuids (0, 2, 20, 22 become 1, 3, 21, 23; the others stay). ERROR
  // records for a uuid not stored, for an unknown state, and when the time stamp or key id tag
  // count differs from the uuid count (applied all the same). stMsg is only read.
  void cfmAlarm(tqx_idlfile::SAlmCltCfmAlm& stMsg);

  // Delete-marks the alarms of stMsg's uuids (0 to 3 become 20 to 23; the others stay); they stay
  // in the table. ERROR records for a uuid not stored and for an unknown state. stMsg is only read.
  void delAlarm(tqx_idlfile::SAlmCltDelAlm& stMsg);

  // Removes the alarms of stMsg's uuids from the table; unknown uuids are passed over silently.
  // Handles keep the removed messages. stMsg is only read.
  void releaseAlarm(tqx_idlfile::SAlmCltReleaseAlm& stMsg);

  // A message the alarm client does not act on: reads nothing, changes nothing, takes no lock.
  void ignoreAlarmMsg(const google::protobuf::Message& objMsg);

 private:
  struct TagArrival {};
  struct TagUuid {};
  struct TagDomain {};
  struct TagKeyIdTag {};
  // Within a non-unique hashed group, boost links a new entry in front of its group: a walk over
  // one key meets the entries from the newest to the oldest, which markReturned relies on.
  using TAlarmTable = boost::multi_index_container<
      SAlarmEntry,
      boost::multi_index::indexed_by<
          boost::multi_index::sequenced<boost::multi_index::tag<TagArrival>>,
          boost::multi_index::hashed_unique<
              boost::multi_index::tag<TagUuid>,
              boost::multi_index::const_mem_fun<SAlarmEntry, const std::string&,
                                                &SAlarmEntry::getUuidBase64>>,
          boost::multi_index::hashed_non_unique<
              boost::multi_index::tag<TagDomain>,
              boost::multi_index::const_mem_fun<SAlarmEntry, int, &SAlarmEntry::getDomainId>>,
          boost::multi_index::hashed_non_unique<
              boost::multi_index::tag<TagKeyIdTag>,
              boost::multi_index::const_mem_fun<SAlarmEntry, const std::string&,
                                                &SAlarmEntry::getKeyIdTag>>>>;
  // What advanceLogicState found.
  enum class EnAdvance { kDone, kNotFound, kUnknownState };

  // Under a lock: the entry of strUuid, or null.
  const SAlarmEntry* findEntry(const std::string& strUuid) const;
  // Under the exclusive lock: makes room in every hashed index for nMore further entries, so that
  // inserting them rehashes nothing.
  void reserveFor(std::size_t nMore);
  // Under the exclusive lock: appends an entry for ptrRecord unless its uuid is stored. Returns the
  // stored entry of that uuid and whether it is the new one.
  std::pair<const SAlarmEntry*, bool> insertRecord(
      const boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt>& ptrRecord);
  // Under the exclusive lock, after entries of nDomainId were removed: counts the domain out when
  // none is left.
  void forgetDomainIfGone(int nDomainId);
  // Under the exclusive lock: moves the logic state of strUuid's alarm forward to the state that
  // pnNext names for it. nState receives the state found (unless the uuid is not stored).
  EnAdvance advanceLogicState(const std::string& strUuid, int SAlmLogicStateInfo::*pnNext,
                              int& nState);
  // Under the exclusive lock: for each item, marks as returned the item's alarm and every older
  // alarm of its key id tag and alarm type.
  void markReturned(const TReturnMap& mapReturn);

  int m_nSyncSeq;               // guarded by m_pMutex; generation of the last full sync
  CTableMutex* m_pMutex;        // owned; created in the constructor
  long long m_nStartTimeMs;     // set once in the constructor
  TAlarmTable m_objAlarmTable;  // guarded by m_pMutex
  std::size_t m_nDomainCount;   // guarded by m_pMutex; the distinct domains in m_objAlarmTable
};

}  // namespace app_fbd
}  // namespace tqx_app
