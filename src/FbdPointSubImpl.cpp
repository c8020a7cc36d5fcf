/*
 * Caches the last value and status of subscribed points under dotted text keys and shares one such
 * cache through a factory. Subscribing creates or counts an entry, the set calls fill entries that
 * exist, the get call reads them, and the timeout sweep resets those not refreshed in time. The
 * factory runs initialize first, since the other operations rely on the platform pointers it sets.
 * A separate splitter turns long keys into the cache's key form.
 */
#include "FbdPointSubImpl.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>

#include "FbdLog.h"
#include "FbdSingleton.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "os_api/OsApi.h"

namespace tqx_app {
namespace app_fbd {

boost::mutex g_objPointSubMutex;
boost::weak_ptr<CFbdPointSubImpl> g_wpPointSubImpl;  // guarded by g_objPointSubMutex

namespace {

// How long the destructor lets the platform finish with the released client before the global
// thread is released.
constexpr uint32_t kReleasePauseMs = 100;

// The cache key of a point; the long-key splitter builds its key id tag with it too, so that both
// always agree.
std::string makePntKey(const std::string& strFirstPart, const std::string& strSecondPart,
                       const std::string& strThirdPart) {
  // The parts are joined as they are, so a part may hold dots itself: "t", "m1.m2" and "p" give
  // "t.m1.m2.p".
  return strFirstPart + "." + strSecondPart + "." + strThirdPart;
}

}  // namespace

long long getMonotonicMsec() {
  uint64_t ullInterruptTime100ns = 0;
  tqx_os::queryUnbiasedInterruptTime(&ullInterruptTime100ns);
  // The clock counts in units of 100 ns, 10000 to the millisecond: 55000000 units give 5500.
  return static_cast<long long>(ullInterruptTime100ns / 10000u);
}

// An age of exactly 5500 ms is still fresh, 5501 is stale. A never stored entry has time 0, so it
// is stale once the clock itself is past 5500.
bool SPntInfo::isTimeout() const { return getMonotonicMsec() - llUpdateTimeMs > kTimeoutMs; }

CFbdPointSubImpl::~CFbdPointSubImpl() {
  // Reset by hand, because members are destroyed only after this body, when the global thread
  // would already be released.
  m_ptrDpcda.reset();
  m_ptrDataProc.reset();
  tqx_os::sleepMsec(kReleasePauseMs);
  if (m_bGlobalThreadHeld) tqx_service::CDpcdaForApp::releaseGlobalThread();
}

int CFbdPointSubImpl::initialize() {
  if (!tqx_service::CDpcdaForApp::initGlobalThread(false)) {
    FBD_LOG_ERROR("初始化数据订阅服务接口失败");
    return 1;
  }
  // Set before the remaining steps, so that a failure in one of them still makes the destructor
  // give the thread back.
  m_bGlobalThreadHeld = true;
  m_ptrDpcda = boost::make_shared<tqx_service::CDpcdaForApp>();
  if (!m_ptrDpcda) {
    FBD_LOG_ERROR("创建数据订阅服务接口失败");
    return 1;
  }
  {
    // The name is copied out below, as the getter returns a reference into an object that this
    // block's pointer may be the last to hold.
    boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
    if (!ptrSysInfo) return 1;
    // An empty name goes on unchanged; the record getter has logged it.
    const std::string strAppName = ptrSysInfo->getCurrentRunAppInfo().strAppName;
    m_ptrDataProc = tqx_service::getDataProcInstance(strAppName);
  }
  if (!m_ptrDataProc) {
    FBD_LOG_ERROR("创建数据处理接口失败");
    return 1;
  }
  if (m_ptrDataProc->startService() != 0) {
    FBD_LOG_ERROR("初始化数据处理接口失败");
    return 1;
  }
  return 0;
}

SPntInfo* CFbdPointSubImpl::findPnt(const std::string& strKey) {
  const auto itPnt = m_mapPntInfo.find(strKey);
  return itPnt == m_mapPntInfo.end() ? nullptr : &itPnt->second;
}

boost::mutex& CFbdPointSubImpl::keyMutexOf(const std::string& strKey) {
  return m_arrKeyMutex[std::hash<std::string>()(strKey) % m_arrKeyMutex.size()];
}

void CFbdPointSubImpl::subscribePnt(const std::string& strFirstPart,
                                    const std::string& strSecondPart,
                                    const std::string& strThirdPart) {
  const std::string strKey = makePntKey(strFirstPart, strSecondPart, strThirdPart);
  // Held until the subscription is counted, so that no last unsubscribe of the key ends the
  // platform subscription between this call and the count.
  boost::lock_guard<boost::mutex> objKeyLock(keyMutexOf(strKey));
  m_ptrDpcda->subscribe(strFirstPart, strSecondPart, strThirdPart);
  boost::lock_guard<boost::mutex> objLock(m_objMutex);
  // A first subscription creates the entry with value 0.0, status 4 and count 1; a repeated one
  // raises the count and keeps the stored value.
  m_mapPntInfo[strKey].addRef();
}

void CFbdPointSubImpl::unsubscribePnt(const std::string& strFirstPart,
                                      const std::string& strSecondPart,
                                      const std::string& strThirdPart) {
  const std::string strKey = makePntKey(strFirstPart, strSecondPart, strThirdPart);
  boost::lock_guard<boost::mutex> objKeyLock(keyMutexOf(strKey));
  boost::lock_guard<boost::mutex> objLock(m_objMutex);
  const auto itPnt = m_mapPntInfo.find(strKey);
  if (itPnt == m_mapPntInfo.end()) return;
  itPnt->second.releaseRef();
  // After two subscribes the first unsubscribe only lowers the count to 1; the second reaches 0,
  // ends the platform subscription and drops the cached value.
  if (itPnt->second.nRefCount <= 0) {
    m_ptrDpcda->unsubscribe(strFirstPart, strSecondPart, strThirdPart);
    m_mapPntInfo.erase(itPnt);
  }
}

int CFbdPointSubImpl::getPntValAndSta(const std::string& strKey, double& dValue, int& nStatus) {
  boost::lock_guard<boost::mutex> objLock(m_objMutex);
  const SPntInfo* pPnt = findPnt(strKey);
  // The outputs stay untouched for an unknown key. A subscribed point without a value yet returns
  // 0 with status 4.
  if (pPnt == nullptr) return 1;
  pPnt->getValAndSta(dValue, nStatus);
  return 0;
}

int CFbdPointSubImpl::invokeDataProc(bool bFlag, int nNumber) {
  return m_ptrDataProc->execDataProc(bFlag, nNumber, 0);
}

int CFbdPointSubImpl::setPntValAndSta(const std::string& strKey, double dValue, int nStatus) {
  boost::lock_guard<boost::mutex> objLock(m_objMutex);
  SPntInfo* pPnt = findPnt(strKey);
  // A store for a point without an entry is dropped and still returns 0; stores never create
  // entries.
  if (pPnt != nullptr) {
    pPnt->setValAndSta(dValue, nStatus);
    pPnt->setUpdateTime(getMonotonicMsec());
  }
  return 0;
}

int CFbdPointSubImpl::batchSetPntValAndSta(const std::vector<std::string>& vecKeys,
                                           const std::vector<double>& vecValues,
                                           const std::vector<int>& vecStatuses) {
  if (vecValues.size() != vecKeys.size() || vecStatuses.size() != vecKeys.size()) {
    FBD_LOG_ERROR("批量设置中Key=[%d],Value=[%d],Status=[%d]个数不匹配",
                  static_cast<int>(vecKeys.size()), static_cast<int>(vecValues.size()),
                  static_cast<int>(vecStatuses.size()));
    return 1;
  }
  const long long llNowMs = getMonotonicMsec();
  boost::lock_guard<boost::mutex> objLock(m_objMutex);
  for (size_t i = 0; i < vecKeys.size(); ++i) {
    SPntInfo* pPnt = findPnt(vecKeys[i]);
    if (pPnt == nullptr) continue;
    pPnt->setValAndSta(vecValues[i], vecStatuses[i]);
    pPnt->setUpdateTime(llNowMs);
  }
  return 0;
}

// Reads do not check the age, so an old value stays visible until this sweep; a later store
// revives the entry.
void CFbdPointSubImpl::checkPntTimeout() {
  boost::lock_guard<boost::mutex> objLock(m_objMutex);
  for (auto& objEntry : m_mapPntInfo) {
    if (objEntry.second.isTimeout()) objEntry.second.setTimeout();
  }
}

boost::shared_ptr<CFbdPointSubApi> getFbdPointSubApi() {
  return getSingletonInstance(g_objPointSubMutex, g_wpPointSubImpl,
                              [](CFbdPointSubImpl& rImpl) { return rImpl.initialize() == 0; });
}

long getFbdPointSubApiUseCount() {
  return getSingletonUseCount(g_objPointSubMutex, g_wpPointSubImpl);
}

int splitLongKeyIdTag(const std::string& strLongKeyIdTag, SLongKeyIdTagInfo& stKeyInfo) {
  std::vector<std::string> vecParts;
  // Empty parts are kept, so "a..b" counts as three and the positions do not shift.
  boost::split(vecParts, strLongKeyIdTag, boost::is_any_of("."), boost::token_compress_off);
  if (vecParts.size() < 5) {
    FBD_LOG_ERROR("KEY=[%s]格式不正确", strLongKeyIdTag.c_str());
    return 1;
  }
  stKeyInfo.strLongKeyIdTag = strLongKeyIdTag;
  stKeyInfo.strFirstPart = vecParts[0];
  stKeyInfo.strSecondPart = vecParts[1];
  stKeyInfo.strThirdPart = vecParts[2];
  stKeyInfo.strLastPart = vecParts.back();
  stKeyInfo.strMiddlePart = vecParts[3];
  // Joins everything between the third and the last part: "a.b.t.m1.m2.p" has 6 parts, so only i =
  // 4 runs, giving middle "m1.m2", last "p" and key "t.m1.m2.p". With 5 parts the loop does not
  // run.
  for (size_t i = 4; i + 1 < vecParts.size(); ++i) {
    stKeyInfo.strMiddlePart += ".";
    stKeyInfo.strMiddlePart += vecParts[i];
  }
  stKeyInfo.strKeyIdTag =
      makePntKey(stKeyInfo.strThirdPart, stKeyInfo.strMiddlePart, stKeyInfo.strLastPart);
  return 0;
}

}  // namespace app_fbd
}  // namespace tqx_app
