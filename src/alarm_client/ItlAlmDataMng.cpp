#include "alarm_client/ItlAlmDataMng.h"

#include <algorithm>
#include <boost/thread/locks.hpp>
#include <utility>
#include <vector>

#include "FbdLog.h"

namespace tqx_app {
namespace app_fbd {

namespace {

// The only two values of an intelligent alarm's logic state that the table sets or tests. Any other
// value is kept exactly as it arrived.
const int kItlAlmLogicDeleted = 2;
const int kItlAlmLogicBroken = 3;

typedef boost::shared_ptr<tqx_idlfile::SIntelliAlmInfo> ItlAlmPtr;

// Takes the records of an incoming message over, one by one. The list keeps its pointers until
// this object ends; then it gives up those of the records taken, last first, and the shared
// pointers here become their only owners. Records that an exception left untaken stay the
// message's. So every record has exactly one owner at any point, also when an exception leaves
// the operation. Declared after the lock, it ends before the lock is released, and a record that
// got no entry dies with it.
class CTakenItlAlms {
 public:
  explicit CTakenItlAlms(tqx_idlfile::SIntelliAlmAdd& objMsg)
      : m_rList(*objMsg.mutable_alm_info()), m_nCount(m_rList.size()) {
    m_vecTaken.reserve(m_nCount);
  }
  // Moves the taken records, which are the first m_nTaken, behind the others (pointer swaps only)
  // and releases them from the end.
  ~CTakenItlAlms() {
    std::rotate(m_rList.pointer_begin(), m_rList.pointer_begin() + m_nTaken, m_rList.pointer_end());
    for (int i = 0; i < m_nTaken; ++i) static_cast<void>(m_rList.ReleaseLast());
  }
  CTakenItlAlms(const CTakenItlAlms&) = delete;
  CTakenItlAlms& operator=(const CTakenItlAlms&) = delete;

  // The number of records in the message when it was taken over.
  int count() const { return m_nCount; }

  // Wraps record i; the result stays valid while this object lives.
  // Records are taken in order, from 0. Counted before the wrap: should making the shared
  // pointer's count throw, the wrap has deleted the record, so the list must give it up as well.
  const ItlAlmPtr& take(int i) {
    ++m_nTaken;
    m_vecTaken.push_back(ItlAlmPtr(m_rList.Mutable(i)));  // room reserved: cannot throw
    return m_vecTaken.back();
  }

 private:
  google::protobuf::RepeatedPtrField<tqx_idlfile::SIntelliAlmInfo>& m_rList;
  const int m_nCount;
  int m_nTaken = 0;
  std::vector<ItlAlmPtr> m_vecTaken;
};

}  // namespace

CItlAlmDataMng::SRawAlmToItlAlm::SRawAlmToItlAlm(std::string strRawAlmUuidIn, ItlAlmPtr ptrItlAlmIn)
    : strRawAlmUuid(std::move(strRawAlmUuidIn)), ptrItlAlm(std::move(ptrItlAlmIn)) {}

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
  if (!stRawAlm.isValid()) {
    FBD_LOG_ERROR("getItlAlmByRawAlm(): 输入参数 stRawAlm 无效，返回失败");
    stItlAlm.ptrItlAlm.reset();
    return 1;
  }
  TSharedLock objLock(*m_pMutex);
  CItlAlmTable::const_iterator it = m_objItlAlmTable.find(stRawAlm.getUuidBase64());
  if (it == m_objItlAlmTable.end()) {
    stItlAlm.ptrItlAlm.reset();
    return 1;
  }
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

bool CItlAlmDataMng::isItlAlmBroken(const SFbdItlAlmInfo& stItlAlm) const {
  return isAbsentOrInLogicState(stItlAlm, kItlAlmLogicBroken);
}

bool CItlAlmDataMng::isItlAlmDeleted(const SFbdItlAlmInfo& stItlAlm) const {
  return isAbsentOrInLogicState(stItlAlm, kItlAlmLogicDeleted);
}

void CItlAlmDataMng::setItlAlmFullSync(int nDomainId, tqx_idlfile::SIntelliAlmAdd& objMsg) {
  TExclusiveLock objLock(*m_pMutex);
  m_objItlAlmTable.get<2>().erase(nDomainId);
  CTakenItlAlms objTaken(objMsg);
  for (int i = 0; i < objTaken.count(); ++i) {
    const ItlAlmPtr& ptrItlAlm = objTaken.take(i);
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
  CTakenItlAlms objTaken(objMsg);
  int nPrevDomainId = -1;
  for (int i = 0; i < objTaken.count(); ++i) {
    const ItlAlmPtr& ptrItlAlm = objTaken.take(i);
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
  for (int i = 0; i < nCount; ++i) m_objItlAlmTable.get<1>().erase(objMsg.uuid_base64(i));
}

bool CItlAlmDataMng::linkRawAlm(const ItlAlmPtr& ptrItlAlm, int nRawIndex) {
  return m_objItlAlmTable.insert(SRawAlmToItlAlm(ptrItlAlm->raw_alm_uuid(nRawIndex), ptrItlAlm))
      .second;
}

const CItlAlmDataMng::SRawAlmToItlAlm* CItlAlmDataMng::findFirstEntry(
    const std::string& strItlAlmUuid) const {
  // The group of a uuid runs newest first, so the start of its range is the first entry.
  const auto objGroup = m_objItlAlmTable.get<1>().equal_range(strItlAlmUuid);
  return objGroup.first == objGroup.second ? nullptr : &*objGroup.first;
}

bool CItlAlmDataMng::setFirstLogicState(const std::string& strItlAlmUuid, int nLogicState) {
  const SRawAlmToItlAlm* pFirst = findFirstEntry(strItlAlmUuid);
  if (pFirst == nullptr) return false;
  pFirst->ptrItlAlm->set_logic_state(static_cast<tqx_idlfile::enIntelliAlmLogicState>(nLogicState));
  return true;
}

bool CItlAlmDataMng::isAbsentOrInLogicState(const SFbdItlAlmInfo& stItlAlm, int nLogicState) const {
  if (!stItlAlm.isValid()) return true;
  TSharedLock objLock(*m_pMutex);
  const SRawAlmToItlAlm* pFirst = findFirstEntry(stItlAlm.getUuidBase64());
  return pFirst == nullptr || pFirst->ptrItlAlm->logic_state() == nLogicState;
}

}  // namespace app_fbd
}  // namespace tqx_app
