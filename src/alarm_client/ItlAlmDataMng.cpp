/*
 * Keeps a table in which one entry links one raw alarm uuid to a shared intelligent alarm message,
 * so an alarm built on several raw alarms has several entries pointing at one record. Incoming
 * messages add entries, mark alarms deleted or broken, and release them; queries look entries up
 * by raw alarm, by intelligent alarm or through a handle. Deleting and breaking only change the
 * state in the shared record, while release and a full sync of a domain erase entries. Writers
 * hold the table's mutex exclusively and queries hold it shared; the private helpers that touch
 * the table take no lock, except isAbsentOrInLogicState.
 */
#include "alarm_client/ItlAlmDataMng.h"

#include <boost/thread/locks.hpp>
#include <utility>

#include "FbdLog.h"
#include "alarm_client/TakenRecords.h"

namespace tqx_app {
namespace app_fbd {

namespace {

// The only two values of an intelligent alarm's logic state that the table sets or tests. Any other
// value is kept exactly as it arrived.
const int kItlAlmLogicDeleted = 2;
const int kItlAlmLogicBroken = 3;

using TItlAlmPtr = boost::shared_ptr<tqx_idlfile::SIntelliAlmInfo>;
using TRecordList = TTakenRecords<tqx_idlfile::SIntelliAlmInfo>;

}  // namespace

CItlAlmDataMng::SRawAlmToItlAlm::SRawAlmToItlAlm(std::string strRawAlmUuidIn,
                                                 TItlAlmPtr ptrItlAlmIn)
    : strRawAlmUuid(std::move(strRawAlmUuidIn)), ptrItlAlm(std::move(ptrItlAlmIn)) {}

// Reads through ptrItlAlm unchecked, so an entry must be built with a non-null record. The
// reference points into that record and lasts no longer than it.
const std::string& CItlAlmDataMng::SRawAlmToItlAlm::getItlAlmUuid() const {
  return ptrItlAlm->uuid_base64();
}

int CItlAlmDataMng::SRawAlmToItlAlm::getDomainId() const { return ptrItlAlm->domain_id(); }

CItlAlmDataMng::CItlAlmDataMng() : m_pMutex(nullptr) { m_pMutex = new CTableMutex; }

CItlAlmDataMng::~CItlAlmDataMng() {
  delete m_pMutex;
  m_pMutex = nullptr;
}

int CItlAlmDataMng::initialize() {
  if (m_pMutex != nullptr) return 0;
  FBD_LOG_ERROR("initialize(): 空指针，非预期，检查程序！");
  return 1;
}

int CItlAlmDataMng::getItlAlmByRawAlm(const SFbdAlarmInfo& stRawAlm,
                                      SFbdItlAlmInfo& stItlAlm) const {
  // The handle is checked before its uuid is read and before the lock is taken. Both failures
  // empty stItlAlm, so a caller reusing it cannot keep an earlier result.
  if (!stRawAlm.isValid()) {
    FBD_LOG_ERROR("getItlAlmByRawAlm(): 输入参数 stRawAlm 无效，返回失败");
    stItlAlm.ptrItlAlm.reset();
    return 1;
  }
  TSharedLock objLock(*m_pMutex);
  const auto& rByRawAlmUuid = m_objItlAlmTable.get<TagRawAlmUuid>();
  const auto it = rByRawAlmUuid.find(stRawAlm.getUuidBase64());
  if (it == rByRawAlmUuid.end()) {
    stItlAlm.ptrItlAlm.reset();
    return 1;
  }
  // The handle shares the record with the table, so it still holds the message after the entry is
  // erased.
  stItlAlm.ptrItlAlm = it->ptrItlAlm;
  return 0;
}

int CItlAlmDataMng::getItlAlmByUuid(const std::string& strItlAlmUuid,
                                    SFbdItlAlmInfo& stItlAlm) const {
  TSharedLock objLock(*m_pMutex);
  const SRawAlmToItlAlm* pFirst = findFirstEntry(strItlAlmUuid);
  if (pFirst == nullptr) {
    stItlAlm.ptrItlAlm.reset();
    return 1;
  }
  stItlAlm.ptrItlAlm = pFirst->ptrItlAlm;
  return 0;
}

// Also true for an invalid handle or an alarm no longer in the table, so a released alarm counts
// as both broken and deleted.
bool CItlAlmDataMng::isItlAlmBroken(const SFbdItlAlmInfo& stItlAlm) const {
  return isAbsentOrInLogicState(stItlAlm, kItlAlmLogicBroken);
}

bool CItlAlmDataMng::isItlAlmDeleted(const SFbdItlAlmInfo& stItlAlm) const {
  return isAbsentOrInLogicState(stItlAlm, kItlAlmLogicDeleted);
}

// Erasing and refilling under one exclusive lock keeps readers from seeing a half-filled domain.
// The erase must come first, or the domain's old entries would make linkRawAlm refuse the same raw
// uuids. An empty message just clears the domain.
void CItlAlmDataMng::setItlAlmFullSync(int nDomainId, tqx_idlfile::SIntelliAlmAdd& objMsg) {
  TExclusiveLock objLock(*m_pMutex);
  m_objItlAlmTable.get<TagDomain>().erase(nDomainId);
  // Declared after the lock: a record that got no entry dies before the lock is released.
  const TRecordList vecRecords = takeRecords(*objMsg.mutable_alm_info());
  for (const TItlAlmPtr& ptrItlAlm : vecRecords) {
    // A mismatch is only logged; the alarm is still linked.
    if (ptrItlAlm->domain_id() != nDomainId) {
      FBD_LOG_ERROR("setItlAlmFullSync(): 告警有不同的域ID[%d,%d]，检查程序！",
                    ptrItlAlm->domain_id(), nDomainId);
    }
    for (int j = 0; j < ptrItlAlm->raw_alm_uuid_size(); ++j) {
      if (!linkRawAlm(ptrItlAlm, j)) {
        FBD_LOG_ERROR("setItlAlmFullSync(): 插入失败，原始告警UUID [%s], 属于多条智能告警！",
                      ptrItlAlm->raw_alm_uuid(j).c_str());
      }
    }
  }
}

void CItlAlmDataMng::addItlAlm(tqx_idlfile::SIntelliAlmAdd& objMsg) {
  if (objMsg.alm_info().empty()) return;
  TExclusiveLock objLock(*m_pMutex);
  const TRecordList vecRecords = takeRecords(*objMsg.mutable_alm_info());
  int nPrevDomainId = -1;
  for (std::size_t i = 0; i < vecRecords.size(); ++i) {
    const TItlAlmPtr& ptrItlAlm = vecRecords[i];
    // Each alarm is compared with the one before it, not with the first: domains 1, 2, 1 log
    // twice. The test on i skips the first alarm, which has no predecessor.
    if (i > 0 && ptrItlAlm->domain_id() != nPrevDomainId) {
      FBD_LOG_ERROR("addItlAlm(): 同一条消息中的告警有不同的域ID[%d,%d]，检查程序！",
                    ptrItlAlm->domain_id(), nPrevDomainId);
    }
    nPrevDomainId = ptrItlAlm->domain_id();
    for (int j = 0; j < ptrItlAlm->raw_alm_uuid_size(); ++j) {
      if (!linkRawAlm(ptrItlAlm, j)) {
        FBD_LOG_ERROR("addItlAlm(): 插入失败，原始告警UUID [%s], 属于多条智能告警！",
                      ptrItlAlm->raw_alm_uuid(j).c_str());
      }
    }
  }
}

void CItlAlmDataMng::delItlAlm(tqx_idlfile::SIntelliAlmDel& objMsg) {
  const int nCount = objMsg.uuid_base64_size();
  if (nCount <= 0) return;
  TExclusiveLock objLock(*m_pMutex);
  for (int i = 0; i < nCount; ++i) {
    // The entry stays in the table, so lookups still find the alarm until it is released.
    if (!setFirstLogicState(objMsg.uuid_base64(i), kItlAlmLogicDeleted)) {
      FBD_LOG_ERROR("delItlAlm(): 告警未找到，非预期！");
    }
  }
}

void CItlAlmDataMng::breakItlAlm(tqx_idlfile::SIntelliAlmBroken& objMsg) {
  const int nCount = objMsg.uuid_base64_size();
  if (nCount <= 0) return;
  TExclusiveLock objLock(*m_pMutex);
  for (int i = 0; i < nCount; ++i) {
    if (!setFirstLogicState(objMsg.uuid_base64(i), kItlAlmLogicBroken)) {
      FBD_LOG_ERROR("breakItlAlm(): 告警未找到，非预期！");
    }
  }
}

void CItlAlmDataMng::releaseItlAlm(tqx_idlfile::SIntelliAlmRelease& objMsg) {
  const int nCount = objMsg.uuid_base64_size();
  if (nCount <= 0) return;
  TExclusiveLock objLock(*m_pMutex);
  auto& rByItlAlmUuid = m_objItlAlmTable.get<TagItlAlmUuid>();
  // Erases every entry of the uuid, and so all its raw alarm links; an unknown uuid erases nothing
  // and is not logged.
  for (int i = 0; i < nCount; ++i) rByItlAlmUuid.erase(objMsg.uuid_base64(i));
}

// False means the insertion was refused and the existing link kept. The caller must hold the
// exclusive lock.
bool CItlAlmDataMng::linkRawAlm(const TItlAlmPtr& ptrItlAlm, int nRawIndex) {
  return m_objItlAlmTable.get<TagRawAlmUuid>()
      .insert(SRawAlmToItlAlm(ptrItlAlm->raw_alm_uuid(nRawIndex), ptrItlAlm))
      .second;
}

// The caller must hold the lock for as long as it uses the returned pointer, since a writer may
// erase the entry.
const CItlAlmDataMng::SRawAlmToItlAlm* CItlAlmDataMng::findFirstEntry(
    const std::string& strItlAlmUuid) const {
  // The group of a uuid runs newest first, so the start of its range is the first entry.
  const auto objGroup = m_objItlAlmTable.get<TagItlAlmUuid>().equal_range(strItlAlmUuid);
  return objGroup.first == objGroup.second ? nullptr : &*objGroup.first;
}

bool CItlAlmDataMng::setFirstLogicState(const std::string& strItlAlmUuid, int nLogicState) {
  const SRawAlmToItlAlm* pFirst = findFirstEntry(strItlAlmUuid);
  if (pFirst == nullptr) return false;
  // One write is enough for all entries and handles that share this record.
  pFirst->ptrItlAlm->set_logic_state(static_cast<tqx_idlfile::enIntelliAlmLogicState>(nLogicState));
  return true;
}

bool CItlAlmDataMng::isAbsentOrInLogicState(const SFbdItlAlmInfo& stItlAlm, int nLogicState) const {
  if (!stItlAlm.isValid()) return true;
  TSharedLock objLock(*m_pMutex);
  // The state comes from the table's first entry for the uuid, not from the handle's own message,
  // which may be an older record.
  const SRawAlmToItlAlm* pFirst = findFirstEntry(stItlAlm.getUuidBase64());
  return pFirst == nullptr || pFirst->ptrItlAlm->logic_state() == nLogicState;
}

}  // namespace app_fbd
}  // namespace tqx_app
