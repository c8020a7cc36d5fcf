#pragma once

#include <google/protobuf/message.h>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TableLock.h"
#include "alarm_client/AlarmLogicState.h"
#include "alarm_client/AlarmUuidKey.h"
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
  //
  // Besides the flags, the entry keeps what the queries by uuid compare and answer, so that they
  // read the index node and not the message: the form and 16 bits of the hash of its uuid key (the
  // key itself travels in the control block of ptrAlm, AlarmUuidKey.h), and what the stored logic
  // state means. All of it fits in the padding before nSyncSeq: an entry stays 24 bytes, so that
  // the node of the four indices stays in an 88-byte block.
  struct SAlarmEntry {
    // ptrAlmIn is a record taken over by makeUuidKeyedRecord, not yet shared with any handle, and
    // stKey the key that it carries.
    SAlarmEntry(boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt> ptrAlmIn, const SUuidKey& stKey);

    const std::string& getUuidBase64() const;
    int getDomainId() const;
    const std::string& getKeyIdTag() const;
    // The uuid key's form (EnUuidForm) and words.
    EnUuidForm getUuidForm() const;
    SUuidWords getUuidWords() const;
    // Keeps what nState (the message's new logic state) means for the queries.
    void noteLogicState(int nState) const;

    // Inserted by a full synchronisation with a time stamp not after the table's start time; left
    // out by getAlarmsAfter. Never cleared.
    mutable bool bHistorical : 1;
    // Marked by a later or its own record in a return state. Never cleared.
    mutable bool bReturned : 1;
    // Whether the message's logic state is one of the known ones, and whether that one counts as
    // deleted; kept by noteLogicState with every change the table makes to the state.
    mutable bool bStateKnown : 1;
    mutable bool bStateDeleted : 1;
    // The uuid key's form; set once.
    unsigned char nUuidForm : 2;
    // uuidTagOf the uuid key's hash; set once.
    std::uint16_t nUuidTag;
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
  // Per key id tag and alarm type: the stored entry of the last alarm of one message in a return
  // state. Valid until the operation that noted it ends; it noted only entries that stay.
  using TReturnMap = std::map<SKeyIdTag_AlmType, const SAlarmEntry*>;

  // Alarms per bucket of the domain index. A plant has a handful of domains, while the default
  // load factor keeps a bucket per alarm in this index: most would stay empty. With this factor the
  // bucket array stays small and a lookup still meets about one domain's group per bucket. Should
  // the table hold more domains than buckets (a garbled feed), the bucket array grows with the
  // number of domains instead, so that an insertion never walks thousands of groups.
  static constexpr float kDomainIndexLoadFactor = 4096.0f;
  // Alarms per bucket of the uuid and the key id tag indices, chosen together from what a stored
  // alarm may cost. A bucket is a pointer; just after a growth, which about doubles the bucket
  // array, there are 2 / factor buckets per alarm. At 1.25 and 4 the two arrays then cost 12.8 and
  // 4 bytes per alarm, beside 128 for the node (88) and the record's control block (40): at most
  // 145 bytes per alarm beyond its message, at any size. The uuid index gets the lower factor:
  // every lookup walks a uuid bucket, each entry in it one more node to wait for. A key id tag's
  // group holds a few alarms, so its index still meets about one group per bucket.
  static constexpr float kUuidIndexLoadFactor = 1.25f;
  static constexpr float kKeyIdTagIndexLoadFactor = 4.0f;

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
  // The uuid index hashes and compares entries by their uuid keys (AlarmUuidKey.h); lookups pass
  // a probe of their own (SUuidProbe, SMessageProbe in the source).
  struct SEntryUuidHash {
    std::size_t operator()(const SAlarmEntry& stEntry) const;
  };
  struct SEntryUuidEqual {
    bool operator()(const SAlarmEntry& stLeft, const SAlarmEntry& stRight) const;
  };
  // Within a non-unique hashed group, boost links a new entry in front of its group: a walk over
  // one key meets the entries from the newest to the oldest, which markReturned relies on.
  using TAlarmTable = boost::multi_index_container<
      SAlarmEntry,
      boost::multi_index::indexed_by<
          boost::multi_index::sequenced<boost::multi_index::tag<TagArrival>>,
          boost::multi_index::hashed_unique<boost::multi_index::tag<TagUuid>,
                                            boost::multi_index::identity<SAlarmEntry>,
                                            SEntryUuidHash, SEntryUuidEqual>,
          boost::multi_index::hashed_non_unique<
              boost::multi_index::tag<TagDomain>,
              boost::multi_index::const_mem_fun<SAlarmEntry, int, &SAlarmEntry::getDomainId>>,
          boost::multi_index::hashed_non_unique<
              boost::multi_index::tag<TagKeyIdTag>,
              boost::multi_index::const_mem_fun<SAlarmEntry, const std::string&,
                                                &SAlarmEntry::getKeyIdTag>,
              std::hash<std::string>>>>;
  using TUuidIterator = TAlarmTable::index<TagUuid>::type::const_iterator;
  // What advanceLogicState found.
  enum class EnAdvance { kDone, kNotFound, kUnknownState };

  // Under a lock: the entry of strUuid, or the uuid index's end.
  TUuidIterator findUuid(const std::string& strUuid) const;
  // Under a lock: the entry of the uuid of stAlarm's message (valid), or the uuid index's end.
  TUuidIterator findUuidOf(const SFbdAlarmInfo& stAlarm) const;
  // Under a lock: the entry of strUuid, or null.
  const SAlarmEntry* findEntry(const std::string& strUuid) const;
  // Under the exclusive lock: sets the logic state of stEntry's message to nState.
  static void setStoredLogicState(const SAlarmEntry& stEntry, int nState);
  // Under the exclusive lock: makes room in every hashed index for nMore further entries, so that
  // inserting them rehashes nothing.
  void reserveFor(std::size_t nMore);
  // Under the exclusive lock: appends an entry for ptrRecord (made by makeUuidKeyedRecord, which
  // gave stKey) unless its uuid is stored. Returns the stored entry of that uuid and whether it is
  // the new one; the new one took ptrRecord over (it is left empty), a refused ptrRecord is left
  // as it was.
  std::pair<const SAlarmEntry*, bool> insertRecord(
      boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt>& ptrRecord, const SUuidKey& stKey);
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
  // Guarded by m_pMutex: a domain that has an entry in m_objAlarmTable, when bStoredDomainKnown.
  // The records of a message mostly share one domain: an insertion of that domain then needs no
  // look-up in the domain index to know that the domain is counted already.
  int m_nStoredDomainId;
  bool m_bStoredDomainKnown;
};

}  // namespace app_fbd
}  // namespace tqx_app
