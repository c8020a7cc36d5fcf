#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include "TableLock.h"
#include "app_fbd/FbdAlarmInfo.h"
#include "idl_files/IntelliAlarm.pb.h"

namespace tqx_app {
namespace app_fbd {

// The alarm client's copy of the platform's intelligent alarms: one entry per raw-alarm uuid, each
// leading to the intelligent-alarm message that names it.
//
// Locking: getItlAlmByRawAlm, getItlAlmByUuid, isItlAlmBroken and isItlAlmDeleted take m_pMutex
// shared; setItlAlmFullSync, addItlAlm, delItlAlm, breakItlAlm and releaseItlAlm take it exclusive
// for the whole of their work, log records included. The constructor, the destructor and initialize
// take no lock. While it holds m_pMutex the table takes no other lock of the library. The checks
// made before locking read only the caller's own arguments.
//
// The messages are shared with the SFbdItlAlmInfo handles handed out. The table never copies a
// message and changes nothing in it but logic_state, which it writes only under the exclusive lock
// and reads only under the shared lock (handles have no accessor for it), so handles may read the
// other fields without any lock.
class CItlAlmDataMng {
 public:
  // One raw-alarm uuid and the intelligent alarm it belongs to. All entries made from one record
  // of a message share that record.
  struct SRawAlmToItlAlm {
    SRawAlmToItlAlm(std::string strRawAlmUuidIn,
                    boost::shared_ptr<tqx_idlfile::SIntelliAlmInfo> ptrItlAlmIn);

    // Index keys, read through ptrItlAlm on every call; the table never changes these fields.
    const std::string& getItlAlmUuid() const;
    int getDomainId() const;

    std::string strRawAlmUuid;
    boost::shared_ptr<tqx_idlfile::SIntelliAlmInfo> ptrItlAlm;
  };

  // Creates the mutex; an allocation failure leaves the constructor.
  CItlAlmDataMng();
  // Deletes the mutex, then the entries. Messages that handles still hold live on.
  ~CItlAlmDataMng();
  CItlAlmDataMng(const CItlAlmDataMng&) = delete;
  CItlAlmDataMng& operator=(const CItlAlmDataMng&) = delete;

  // 0 when the mutex exists; otherwise logs an ERROR and returns 1.
  int initialize();

  // 0 and stItlAlm sharing the intelligent alarm that stRawAlm's uuid is linked to; 1 and a null
  // stItlAlm when the uuid is not linked, or when stRawAlm holds no message (then with an ERROR
  // record). The raw alarm need not be in the alarm table.
  int getItlAlmByRawAlm(const SFbdAlarmInfo& stRawAlm, SFbdItlAlmInfo& stItlAlm) const;

  // 0 and stItlAlm sharing the most recently linked message of that uuid; 1 and a null stItlAlm
  // when the uuid is not stored. No log.
  int getItlAlmByUuid(const std::string& strItlAlmUuid, SFbdItlAlmInfo& stItlAlm) const;

  // Whether the stored message of the handle's uuid is broken (3) or deleted (2); the stored
  // message is read, not the handle's own. A null handle, or a uuid the table does not hold,
  // counts as both broken and deleted.
  bool isItlAlmBroken(const SFbdItlAlmInfo& stItlAlm) const;
  bool isItlAlmDeleted(const SFbdItlAlmInfo& stItlAlm) const;

  // Replaces domain nDomainId by the records of objMsg. Takes ownership of the records and leaves
  // objMsg's alm_info empty. Logs a record of another domain (it is stored under its own) and
  // every raw-alarm uuid that is already linked (that entry is not made).
  void setItlAlmFullSync(int nDomainId, tqx_idlfile::SIntelliAlmAdd& objMsg);

  // Links every raw-alarm uuid of objMsg's records that is not linked yet. Takes ownership of the
  // records and leaves objMsg's alm_info empty. Logs mixed domains within the message and every
  // raw-alarm uuid that is already linked. An empty list takes no lock.
  void addItlAlm(tqx_idlfile::SIntelliAlmAdd& objMsg);

  // Marks the stored message of each uuid deleted (2) or broken (3); the entries stay. Logs every
  // uuid that is not stored. A message without uuids takes no lock.
  void delItlAlm(tqx_idlfile::SIntelliAlmDel& objMsg);
  void breakItlAlm(tqx_idlfile::SIntelliAlmBroken& objMsg);

  // Removes every entry of each uuid, whatever message it leads to; unknown uuids are skipped
  // silently. A message without uuids takes no lock.
  void releaseItlAlm(tqx_idlfile::SIntelliAlmRelease& objMsg);

 private:
  struct TagRawAlmUuid {};
  struct TagItlAlmUuid {};
  struct TagDomain {};
  // The uuid texts are hashed by std::hash, several times faster than boost::hash's byte-wise
  // mixing on texts of this length. Entries of one intelligent-alarm uuid form a group in the
  // intelligent-alarm index, newest first; the first entry of a group is the one whose message
  // answers for that uuid.
  using TItlAlmTable = boost::multi_index_container<
      SRawAlmToItlAlm,
      boost::multi_index::indexed_by<
          boost::multi_index::hashed_unique<
              boost::multi_index::tag<TagRawAlmUuid>,
              boost::multi_index::member<SRawAlmToItlAlm, std::string,
                                         &SRawAlmToItlAlm::strRawAlmUuid>,
              std::hash<std::string>>,
          boost::multi_index::hashed_non_unique<
              boost::multi_index::tag<TagItlAlmUuid>,
              boost::multi_index::const_mem_fun<SRawAlmToItlAlm, const std::string&,
                                                &SRawAlmToItlAlm::getItlAlmUuid>,
              std::hash<std::string>>,
          boost::multi_index::hashed_non_unique<
              boost::multi_index::tag<TagDomain>,
              boost::multi_index::const_mem_fun<SRawAlmToItlAlm, int,
                                                &SRawAlmToItlAlm::getDomainId>>>>;

  // Links raw_alm_uuid(nRawIndex) of ptrItlAlm to it; false when that raw-alarm uuid is already
  // linked, whatever to, and then the existing entry stays as it was. Needs the exclusive lock.
  bool linkRawAlm(const boost::shared_ptr<tqx_idlfile::SIntelliAlmInfo>& ptrItlAlm, int nRawIndex);

  // The first entry of strItlAlmUuid, or null. Needs the lock, shared at least.
  const SRawAlmToItlAlm* findFirstEntry(const std::string& strItlAlmUuid) const;

  // Sets nLogicState on the first entry's message of strItlAlmUuid; false when it is not stored.
  // Needs the exclusive lock.
  bool setFirstLogicState(const std::string& strItlAlmUuid, int nLogicState);

  // Whether the handle is null, its uuid is not stored, or the first entry's message has
  // nLogicState. Takes the shared lock unless the handle is null.
  bool isAbsentOrInLogicState(const SFbdItlAlmInfo& stItlAlm, int nLogicState) const;

  CTableMutex* m_pMutex;          // owned; created by the constructor
  TItlAlmTable m_objItlAlmTable;  // guarded by m_pMutex, as is the logic_state of its messages
};

}  // namespace app_fbd
}  // namespace tqx_app
