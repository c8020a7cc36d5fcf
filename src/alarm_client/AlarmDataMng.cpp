#include "alarm_client/AlarmDataMng.h"

#include <google/protobuf/text_format.h>

#include <boost/chrono/system_clocks.hpp>
#include <boost/thread/locks.hpp>
#include <iterator>
#include <utility>

#include "FbdLog.h"
#include "alarm_client/AlarmLogicState.h"
#include "alarm_client/TakenRecords.h"

namespace tqx_app {
namespace app_fbd {

namespace {

using TAlarmPtr = boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt>;
using TRecordList = TReleasedRecords<tqx_idlfile::SAlmInfoToAlmClt>;

// Notes stEntry in mapReturn when nState is a return state; the first key of a key id tag and
// alarm type stays, its value becomes the latest entry. False for an unknown state.
bool noteReturnState(CAlarmDataMng::TReturnMap& mapReturn,
                     const CAlarmDataMng::SAlarmEntry& stEntry, int nState) {
  const SAlmLogicStateInfo* pInfo = findAlmLogicState(nState);
  if (pInfo == nullptr) return false;
  if (pInfo->bReturnState) {
    mapReturn[CAlarmDataMng::SKeyIdTag_AlmType{&stEntry.getKeyIdTag(),
                                               stEntry.ptrAlm->alm_type()}] = &stEntry;
  }
  return true;
}

// The logic state of a stored alarm, read while the caller holds the table's lock (shared or
// exclusive). A stored message's state is written only under the exclusive lock and handles only
// read it, so no stripe is needed here.
int storedLogicState(const CAlarmDataMng::SAlarmEntry& stEntry) {
  return stEntry.ptrAlm->logic_state();
}

// A lookup by uuid text: its key, computed once, and the text for a key of EnUuidForm::kText.
struct SUuidProbe {
  explicit SUuidProbe(const std::string& strUuidIn)
      : stKey(makeUuidKey(strUuidIn)),
        nHash(hashUuidWords(stKey.stWords)),
        nTag(uuidTagOf(nHash)),
        pUuid(&strUuidIn) {}

  SUuidKey stKey;
  std::size_t nHash;
  std::uint16_t nTag;
  const std::string* pUuid;
};

// The comparison of a probe with an entry: the tag and the form in the node first, then the key's
// words in the entry's control block (which getAlarmByUuid reads anyway to share the message),
// and the texts only for uuids in no decoded form.
struct SUuidProbeEqual {
  bool operator()(const SUuidProbe& stProbe, const CAlarmDataMng::SAlarmEntry& stEntry) const {
    return stEntry.nUuidTag == stProbe.nTag && stEntry.getUuidForm() == stProbe.stKey.enForm &&
           stEntry.getUuidWords() == stProbe.stKey.stWords &&
           (stProbe.stKey.enForm != EnUuidForm::kText || stEntry.getUuidBase64() == *stProbe.pUuid);
  }
};

// A lookup of the entry that holds one message object, placed by the uuid key that the message's
// control block carries: the node alone tells whether it holds the message.
struct SMessageProbe {
  std::size_t nHash;
  const tqx_idlfile::SAlmInfoToAlmClt* pAlm;
};

struct SMessageProbeEqual {
  bool operator()(const SMessageProbe& stProbe, const CAlarmDataMng::SAlarmEntry& stEntry) const {
    return stEntry.ptrAlm.get() == stProbe.pAlm;
  }
};

// The hash a probe was made with.
struct SProbeHash {
  template <class TProbe>
  std::size_t operator()(const TProbe& stProbe) const {
    return stProbe.nHash;
  }
};

std::string toText(const tqx_idlfile::SAlmInfoToAlmClt& objAlm) {
  std::string strText;
  google::protobuf::TextFormat::PrintToString(objAlm, &strText);
  return strText;
}

}  // namespace

long long getCurrentTimeMs() {
  // The clock's own tick differs between platforms; the cast truncates toward zero.
  return boost::chrono::duration_cast<boost::chrono::milliseconds>(
             boost::chrono::system_clock::now().time_since_epoch())
      .count();
}

// ---- entry and return-map key ----

// The node of the four indices holds the entry and eight links: an 88-byte block as long as the
// entry stays at 24 bytes.
static_assert(sizeof(CAlarmDataMng::SAlarmEntry) <= 24, "the alarm entry outgrew its padding");

CAlarmDataMng::SAlarmEntry::SAlarmEntry(TAlarmPtr ptrAlmIn, const SUuidKey& stKey)
    : bHistorical(false),
      bReturned(false),
      bStateKnown(false),
      bStateDeleted(false),
      nUuidForm(static_cast<unsigned char>(stKey.enForm) & 3u),
      nUuidTag(uuidTagOf(hashUuidWords(stKey.stWords))),
      nSyncSeq(-1),
      ptrAlm(std::move(ptrAlmIn)) {
  // No handle shares the record yet: its state is read directly.
  noteLogicState(ptrAlm->logic_state());
}

const std::string& CAlarmDataMng::SAlarmEntry::getUuidBase64() const {
  return ptrAlm->uuid_base64();
}
int CAlarmDataMng::SAlarmEntry::getDomainId() const { return ptrAlm->domain_id(); }
const std::string& CAlarmDataMng::SAlarmEntry::getKeyIdTag() const { return ptrAlm->key_id_tag(); }

EnUuidForm CAlarmDataMng::SAlarmEntry::getUuidForm() const {
  return static_cast<EnUuidForm>(nUuidForm);
}

SUuidWords CAlarmDataMng::SAlarmEntry::getUuidWords() const {
  if (const SUuidWords* pWords = findCarriedUuidWords(ptrAlm, getUuidForm())) return *pWords;
  // A record that reached the table some other way than makeUuidKeyedRecord: its text decides.
  return makeUuidKey(getUuidBase64()).stWords;
}

void CAlarmDataMng::SAlarmEntry::noteLogicState(int nState) const {
  const SAlmLogicStateInfo* pInfo = findAlmLogicState(nState);
  bStateKnown = pInfo != nullptr;
  bStateDeleted = pInfo != nullptr && pInfo->bDeleted;
}

std::size_t CAlarmDataMng::SEntryUuidHash::operator()(const SAlarmEntry& stEntry) const {
  return hashUuidWords(stEntry.getUuidWords());
}

bool CAlarmDataMng::SEntryUuidEqual::operator()(const SAlarmEntry& stLeft,
                                                const SAlarmEntry& stRight) const {
  return stLeft.nUuidTag == stRight.nUuidTag && stLeft.nUuidForm == stRight.nUuidForm &&
         stLeft.getUuidWords() == stRight.getUuidWords() &&
         (stLeft.getUuidForm() != EnUuidForm::kText ||
          stLeft.getUuidBase64() == stRight.getUuidBase64());
}

bool CAlarmDataMng::SKeyIdTag_AlmType::operator<(const SKeyIdTag_AlmType& stOther) const {
  const int nOrder = pKeyIdTag->compare(*stOther.pKeyIdTag);
  return nOrder != 0 ? nOrder < 0 : nAlmType < stOther.nAlmType;
}

// ---- life ----

CAlarmDataMng::CAlarmDataMng()
    : m_nSyncSeq(0),
      m_pMutex(nullptr),
      m_nStartTimeMs(0),
      m_nDomainCount(0),
      m_nStoredDomainId(0),
      m_bStoredDomainKnown(false) {
  m_objAlarmTable.get<TagUuid>().max_load_factor(kUuidIndexLoadFactor);
  m_objAlarmTable.get<TagDomain>().max_load_factor(kDomainIndexLoadFactor);
  m_objAlarmTable.get<TagKeyIdTag>().max_load_factor(kKeyIdTagIndexLoadFactor);
  m_pMutex = new CTableMutex;
  m_nStartTimeMs = getCurrentTimeMs();
}

CAlarmDataMng::~CAlarmDataMng() {
  delete m_pMutex;
  m_pMutex = nullptr;
}

int CAlarmDataMng::initialize() {
  if (m_pMutex != nullptr) return 0;
  FBD_LOG_ERROR("initialize(): 空指针，非预期，检查程序！");
  return 1;
}

long long CAlarmDataMng::getStartTimeMs() const { return m_nStartTimeMs; }

// ---- queries ----

int CAlarmDataMng::getLastAlarm(SFbdAlarmInfo& stAlarm) const {
  TSharedLock objLock(*m_pMutex);
  if (m_objAlarmTable.empty()) {
    FBD_LOG_INFO("getLastAlarm(): 当前没有任何告警，返回失败");
    stAlarm.ptrAlm.reset();
    return 1;
  }
  stAlarm = SFbdAlarmInfo(m_objAlarmTable.get<TagArrival>().back().ptrAlm);
  return 0;
}

int CAlarmDataMng::getAlarmsAfter(const SFbdAlarmInfo& stLast,
                                  std::vector<SFbdAlarmInfo>& vecAlarms,
                                  SFbdAlarmInfo& stNewLast) const {
  // A poller may pass the last element of vecAlarms itself as stLast: keep its message before the
  // vector is cleared.
  const SFbdAlarmInfo stLastSeen(stLast);
  vecAlarms.clear();
  TSharedLock objLock(*m_pMutex);
  const auto& rArrival = m_objAlarmTable.get<TagArrival>();
  if (rArrival.empty()) {
    stNewLast.ptrAlm.reset();
    return 0;
  }
  auto itStart = rArrival.begin();
  std::size_t nCount = rArrival.size();
  if (stLastSeen.isValid()) {
    const auto itLast = findUuidOf(stLastSeen);
    if (itLast != m_objAlarmTable.get<TagUuid>().end()) {
      itStart = std::next(m_objAlarmTable.project<TagArrival>(itLast));
      nCount = static_cast<std::size_t>(std::distance(itStart, rArrival.end()));
    }
  }
  vecAlarms.reserve(nCount);
  for (auto it = itStart; it != rArrival.end(); ++it) {
    if (!it->bHistorical) vecAlarms.emplace_back(it->ptrAlm);
  }
  stNewLast = SFbdAlarmInfo(rArrival.back().ptrAlm);
  return 0;
}

int CAlarmDataMng::getAlarmByUuid(const std::string& strUuid, SFbdAlarmInfo& stAlarm) const {
  TSharedLock objLock(*m_pMutex);
  const SAlarmEntry* pEntry = findEntry(strUuid);
  if (pEntry == nullptr) {
    stAlarm.ptrAlm.reset();
    return 1;
  }
  stAlarm = SFbdAlarmInfo(pEntry->ptrAlm);
  return 0;
}

bool CAlarmDataMng::isAlarmReturned(const SFbdAlarmInfo& stAlarm) const {
  if (!stAlarm.isValid()) return false;
  TSharedLock objLock(*m_pMutex);
  const auto it = findUuidOf(stAlarm);
  return it != m_objAlarmTable.get<TagUuid>().end() && it->bReturned;
}

bool CAlarmDataMng::isAlarmConfirmed(const SFbdAlarmInfo& stAlarm) const {
  if (!stAlarm.isValid()) return false;
  TSharedLock objLock(*m_pMutex);
  const int nState = readAlmLogicState(*stAlarm.ptrAlm);
  if (const SAlmLogicStateInfo* pInfo = findAlmLogicState(nState)) return pInfo->bConfirmed;
  FBD_LOG_ERROR("isAlarmConfirmed(): 非预期的logic_state = %d", nState);
  return false;
}

bool CAlarmDataMng::isAlarmDeleted(const SFbdAlarmInfo& stAlarm) const {
  if (!stAlarm.isValid()) return true;
  TSharedLock objLock(*m_pMutex);
  const auto it = findUuidOf(stAlarm);
  if (it == m_objAlarmTable.get<TagUuid>().end()) return true;
  if (it->bStateKnown) return it->bStateDeleted;
  FBD_LOG_ERROR("isAlarmDeleted(): 非预期的logic_state = %d", storedLogicState(*it));
  return false;
}

// ---- arrivals and synchronisation ----

void CAlarmDataMng::addAlarm(tqx_idlfile::SAlmCltAddAlm& stMsg) {
  if (stMsg.alm_info().empty()) return;
  TReturnMap mapReturn;
  TExclusiveLock objLock(*m_pMutex);
  TRecordList vecRecords = releaseRecords(*stMsg.mutable_alm_info());
  reserveFor(vecRecords.size());
  int nPrevDomainId = -1;
  for (std::size_t i = 0; i < vecRecords.size(); ++i) {
    // Each record gets its control block right before its index node, so that the two mostly lie
    // side by side: a lookup that reaches the node finds the count on the same memory page. A
    // refused record dies at the end of its turn.
    SUuidKey stKey;
    TAlarmPtr ptrRecord = makeUuidKeyedRecord(vecRecords[i].release(), stKey);
    if (i > 0 && ptrRecord->domain_id() != nPrevDomainId) {
      FBD_LOG_ERROR("addAlarm(): 同一条消息中的告警有不同的域ID[%d,%d]，检查程序！",
                    ptrRecord->domain_id(), nPrevDomainId);
    }
    nPrevDomainId = ptrRecord->domain_id();
    const std::pair<const SAlarmEntry*, bool> stInserted = insertRecord(ptrRecord, stKey);
    const SAlarmEntry& stStored = *stInserted.first;
    if (!stInserted.second) {
      // Both texts are made whether or not the record is then written: the stored message is read
      // under the exclusive lock, the only place where its logic state is written.
      const std::string strStoredText = toText(*stStored.ptrAlm);
      const std::string strRecordText = toText(*ptrRecord);
      FBD_LOG_ERROR("addAlarm(): 插入失败，非预期！原有告警信息：\n%s\n插入失败的新告警信息：\n%s",
                    strStoredText.c_str(), strRecordText.c_str());
    }
    const int nState = storedLogicState(stStored);
    if (!noteReturnState(mapReturn, stStored, nState)) {
      FBD_LOG_ERROR("addAlarm(): 非预期的logic_state = %d", nState);
    }
  }
  markReturned(mapReturn);
}

void CAlarmDataMng::setAlarmFullSync(int nDomainId, tqx_idlfile::SAlmCltAddAlm& stMsg) {
  TReturnMap mapReturn;
  TExclusiveLock objLock(*m_pMutex);
  const int nSyncSeq = ++m_nSyncSeq;
  {
    TRecordList vecRecords = releaseRecords(*stMsg.mutable_alm_info());
    reserveFor(vecRecords.size());
    for (std::unique_ptr<tqx_idlfile::SAlmInfoToAlmClt>& ptrReleased : vecRecords) {
      // As in addAlarm: the control block right before the node; a refused record dies here.
      SUuidKey stKey;
      TAlarmPtr ptrRecord = makeUuidKeyedRecord(ptrReleased.release(), stKey);
      if (ptrRecord->domain_id() != nDomainId) {
        FBD_LOG_ERROR("setAlarmFullSync(): 告警有不同的域ID[%d,%d]，检查程序！",
                      ptrRecord->domain_id(), nDomainId);
      }
      // No handle shares the record yet: it is read directly.
      const int nState = ptrRecord->logic_state();
      const std::pair<const SAlarmEntry*, bool> stInserted = insertRecord(ptrRecord, stKey);
      const SAlarmEntry& stStored = *stInserted.first;
      if (stInserted.second) {
        if (stStored.ptrAlm->time_stamp() <= m_nStartTimeMs) stStored.bHistorical = true;
      } else {
        setStoredLogicState(stStored, nState);
      }
      stStored.nSyncSeq = nSyncSeq;
      if (!noteReturnState(mapReturn, stStored, nState)) {
        FBD_LOG_ERROR("setAlarmFullSync(): 非预期的logic_state = %d", nState);
      }
    }
  }

  // Every entry of the domain that this synchronisation did not carry goes. The entries noted in
  // mapReturn were all stamped above, so the entries and key texts that the map points to stay.
  auto& rByDomain = m_objAlarmTable.get<TagDomain>();
  const auto stGroup = rByDomain.equal_range(nDomainId);
  const bool bSwept = stGroup.first != stGroup.second;
  for (auto it = stGroup.first; it != stGroup.second;) {
    it = it->nSyncSeq != nSyncSeq ? rByDomain.erase(it) : std::next(it);
  }
  if (bSwept) forgetDomainIfGone(nDomainId);
  markReturned(mapReturn);
}

// ---- state changes ----

void CAlarmDataMng::cfmAlarm(tqx_idlfile::SAlmCltCfmAlm& stMsg) {
  const int nCount = stMsg.uuid_base64_size();
  if (nCount <= 0) return;
  if (stMsg.time_stamp_size() != nCount || stMsg.key_id_tag_size() != nCount) {
    FBD_LOG_ERROR("cfmAlarm(): uuid_base64、time_stamp、key_id_tag 数量不一致，检查程序！");
  }
  TExclusiveLock objLock(*m_pMutex);
  for (const std::string& strUuid : stMsg.uuid_base64()) {
    int nState = 0;
    switch (advanceLogicState(strUuid, &SAlmLogicStateInfo::nAfterConfirm, nState)) {
      case EnAdvance::kNotFound:
        FBD_LOG_ERROR("cfmAlarm(): 告警未找到，非预期！");
        break;
      case EnAdvance::kUnknownState:
        FBD_LOG_ERROR("cfmAlarm(): 非法值 logic_state = %d", nState);
        break;
      case EnAdvance::kDone:
        break;
    }
  }
}

void CAlarmDataMng::delAlarm(tqx_idlfile::SAlmCltDelAlm& stMsg) {
  if (stMsg.uuid_base64_size() <= 0) return;
  TExclusiveLock objLock(*m_pMutex);
  for (const std::string& strUuid : stMsg.uuid_base64()) {
    int nState = 0;
    switch (advanceLogicState(strUuid, &SAlmLogicStateInfo::nAfterDelete, nState)) {
      case EnAdvance::kNotFound:
        FBD_LOG_ERROR("delAlarm(): 告警未找到，非预期！");
        break;
      case EnAdvance::kUnknownState:
        FBD_LOG_ERROR("delAlarm(): 非法值，logic_state == %d", nState);
        break;
      case EnAdvance::kDone:
        break;
    }
  }
}

void CAlarmDataMng::releaseAlarm(tqx_idlfile::SAlmCltReleaseAlm& stMsg) {
  if (stMsg.uuid_base64_size() <= 0) return;
  TExclusiveLock objLock(*m_pMutex);
  auto& rByUuid = m_objAlarmTable.get<TagUuid>();
  for (const std::string& strUuid : stMsg.uuid_base64()) {
    const auto it = findUuid(strUuid);
    if (it == rByUuid.end()) continue;
    const int nDomainId = it->getDomainId();
    rByUuid.erase(it);
    forgetDomainIfGone(nDomainId);
  }
}

void CAlarmDataMng::ignoreAlarmMsg(const google::protobuf::Message& /*objMsg*/) {}

// ---- helpers, all under the caller's lock ----

CAlarmDataMng::TUuidIterator CAlarmDataMng::findUuid(const std::string& strUuid) const {
  return m_objAlarmTable.get<TagUuid>().find(SUuidProbe(strUuid), SProbeHash(), SUuidProbeEqual());
}

CAlarmDataMng::TUuidIterator CAlarmDataMng::findUuidOf(const SFbdAlarmInfo& stAlarm) const {
  // A handle of a stored alarm shares the control block that carries its uuid key: the entry that
  // holds that very message is then found from the key and the nodes of its bucket, without
  // reading the message. The uuid index holds one entry per uuid and a message has one uuid, so
  // that entry is the one of the message's uuid. Any other handle (a message the application made,
  // an alarm that has left the table, a pointer aliasing another message) is looked up by its text.
  const auto& rByUuid = m_objAlarmTable.get<TagUuid>();
  SUuidKey stKey;
  if (readCarriedUuidKey(stAlarm.ptrAlm, stKey)) {
    const SMessageProbe stProbe{hashUuidWords(stKey.stWords), stAlarm.ptrAlm.get()};
    const auto it = rByUuid.find(stProbe, SProbeHash(), SMessageProbeEqual());
    if (it != rByUuid.end()) return it;
  }
  return findUuid(stAlarm.getUuidBase64());
}

const CAlarmDataMng::SAlarmEntry* CAlarmDataMng::findEntry(const std::string& strUuid) const {
  const auto it = findUuid(strUuid);
  return it == m_objAlarmTable.get<TagUuid>().end() ? nullptr : &*it;
}

void CAlarmDataMng::setStoredLogicState(const SAlarmEntry& stEntry, int nState) {
  writeAlmLogicState(*stEntry.ptrAlm, nState);
  stEntry.noteLogicState(nState);
}

void CAlarmDataMng::reserveFor(std::size_t nMore) {
  // A single insertion makes its own room, no earlier than this would.
  if (nMore <= 1) return;
  const std::size_t nSize = m_objAlarmTable.size() + nMore;
  m_objAlarmTable.get<TagUuid>().reserve(nSize);
  m_objAlarmTable.get<TagDomain>().reserve(nSize);
  m_objAlarmTable.get<TagKeyIdTag>().reserve(nSize);
}

std::pair<const CAlarmDataMng::SAlarmEntry*, bool> CAlarmDataMng::insertRecord(
    TAlarmPtr& ptrRecord, const SUuidKey& stKey) {
  // An insertion walks the groups of its bucket in the domain index. A new domain gets room first,
  // so that there are never fewer buckets than domains; growing by half at least keeps the growth
  // amortised, and a failed growth changes nothing.
  auto& rByDomain = m_objAlarmTable.get<TagDomain>();
  const int nDomainId = ptrRecord->domain_id();
  const bool bNewDomain = !(m_bStoredDomainKnown && m_nStoredDomainId == nDomainId) &&
                          rByDomain.find(nDomainId) == rByDomain.end();
  if (bNewDomain && m_nDomainCount >= rByDomain.bucket_count()) {
    rByDomain.rehash(m_nDomainCount + m_nDomainCount / 2 + 1);
  }
  // The record moves into the entry, and the entry into the table only when every index takes it:
  // a refused entry is left as it was, and its record goes back to ptrRecord. Either way the
  // record has one owner at every moment, and no count changes hands.
  SAlarmEntry stEntry(std::move(ptrRecord), stKey);
  const auto stResult = m_objAlarmTable.get<TagArrival>().push_back(std::move(stEntry));
  if (!stResult.second) {
    ptrRecord = std::move(stEntry.ptrAlm);
  } else {
    if (bNewDomain) ++m_nDomainCount;
    m_nStoredDomainId = nDomainId;
    m_bStoredDomainKnown = true;
  }
  return std::make_pair(&*stResult.first, stResult.second);
}

void CAlarmDataMng::forgetDomainIfGone(int nDomainId) {
  const auto& rByDomain = m_objAlarmTable.get<TagDomain>();
  if (rByDomain.find(nDomainId) != rByDomain.end()) return;
  --m_nDomainCount;
  if (m_nStoredDomainId == nDomainId) m_bStoredDomainKnown = false;
}

CAlarmDataMng::EnAdvance CAlarmDataMng::advanceLogicState(const std::string& strUuid,
                                                          int SAlmLogicStateInfo::*pnNext,
                                                          int& nState) {
  const SAlarmEntry* pEntry = findEntry(strUuid);
  if (pEntry == nullptr) return EnAdvance::kNotFound;
  nState = storedLogicState(*pEntry);
  const SAlmLogicStateInfo* pInfo = findAlmLogicState(nState);
  if (pInfo == nullptr) return EnAdvance::kUnknownState;
  if (pInfo->*pnNext != nState) setStoredLogicState(*pEntry, pInfo->*pnNext);
  return EnAdvance::kDone;
}

void CAlarmDataMng::markReturned(const TReturnMap& mapReturn) {
  const auto& rByKeyIdTag = m_objAlarmTable.get<TagKeyIdTag>();
  for (const auto& rItem : mapReturn) {
    // The group runs from the newest to the oldest entry: mark the item's own entry and every older
    // one of its alarm type. The walk starts at the item's entry itself, not at the group's newest:
    // a repeat of an old alarm (a sender that sends again after a reconnection) would otherwise
    // pass a flapping contact's whole history under the lock.
    // Within one key id tag and alarm type the marked entries are always the oldest run: a marking
    // covers an entry and all older ones, no mark is cleared, a new entry comes in front unmarked,
    // and a removal or a growth of the bucket array leaves the others in order. So the first entry
    // of the type found marked ends the walk: all older ones are marked already.
    const auto itGroupEnd = rByKeyIdTag.equal_range(*rItem.first.pKeyIdTag).second;
    for (auto it = rByKeyIdTag.iterator_to(*rItem.second); it != itGroupEnd; ++it) {
      if (it->ptrAlm->alm_type() != rItem.first.nAlmType) continue;
      if (it->bReturned) break;
      it->bReturned = true;
    }
  }
}

}  // namespace app_fbd
}  // namespace tqx_app
