#include "FbdAlarmSrcImpl.h"

#include <boost/make_shared.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>
#include <condition_variable>
#include <mutex>

#include "FbdLog.h"
#include "FbdSingleton.h"
#include "app_fbd/FbdSysInfoApi.h"

namespace tqx_app {
namespace app_fbd {

boost::mutex g_objAlarmSrcMutex;
boost::weak_ptr<CFbdAlarmSrcImpl> g_wpAlarmSrcImpl;  // guarded by g_objAlarmSrcMutex

CFbdAlarmSrcImpl::CFbdAlarmSrcImpl(int nDomainId, int nAppId) : m_objAlmApi(nDomainId, nAppId) {}

CFbdAlarmSrcImpl::~CFbdAlarmSrcImpl() { m_objAlmApi.suspendThread(true); }

bool CFbdAlarmSrcImpl::resumeServiceThread() { return m_objAlmApi.resumeThread(); }

bool CFbdAlarmSrcImpl::addAlarm(tqx_idlfile::SAppAddAlm& stAppAddAlm) {
  return m_objAlmApi.addAlarm(stAppAddAlm);
}

namespace {

// The service objects that exist, of every alarm-source instance, live or being destroyed. Lock
// order: g_objAlarmSrcMutex, then g_objServiceObjectsMutex; a destructor takes only the latter, and
// never while it delivers. std::condition_variable, not boost's: the wait is no interruption point,
// so the factory throws nothing new.
std::mutex g_objServiceObjectsMutex;
std::condition_variable g_objServiceObjectGone;  // signalled under g_objServiceObjectsMutex
long g_nServiceObjects = 0;                      // guarded by g_objServiceObjectsMutex

}  // namespace

CFbdAlarmSrcImpl::CServiceObjectCount::CServiceObjectCount() {
  std::lock_guard<std::mutex> objLock(g_objServiceObjectsMutex);
  ++g_nServiceObjects;
}

CFbdAlarmSrcImpl::CServiceObjectCount::~CServiceObjectCount() {
  std::lock_guard<std::mutex> objLock(g_objServiceObjectsMutex);
  if (--g_nServiceObjects == 0) g_objServiceObjectGone.notify_all();
}

void CFbdAlarmSrcImpl::waitForEarlierServiceObjects() {
  std::unique_lock<std::mutex> objLock(g_objServiceObjectsMutex);
  g_objServiceObjectGone.wait(objLock, [] { return g_nServiceObjects == 0; });
}

// Unlike the other factories, the record is read and tested before the instance exists, because
// the service object is built with two of its fields; so the instance comes from a create step of
// its own, still under the factory lock, and only the thread start is the start-up step.
boost::shared_ptr<CFbdAlarmSrcApi> getFbdAlarmSrcApi() {
  // Held until the factory returns, like the record read from it.
  boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo;
  // The records of the steps below are the factory's own.
  const char* const pszFactory = __PRETTY_FUNCTION__;
  return getSingletonInstance(
      g_objAlarmSrcMutex, g_wpAlarmSrcImpl,
      [&ptrSysInfo, pszFactory]() -> boost::shared_ptr<CFbdAlarmSrcImpl> {
        // Before the record is read, so that the new service object gets its values of now.
        CFbdAlarmSrcImpl::waitForEarlierServiceObjects();
        ptrSysInfo = getFbdSysInfoApi();
        if (!ptrSysInfo) {
          FBD_LOG_ERROR_FOR(pszFactory, "获取系统信息接口失败！");
          return boost::shared_ptr<CFbdAlarmSrcImpl>();
        }
        const tqx_public::SRunAppInfo& stRunAppInfo = ptrSysInfo->getCurrentRunAppInfo();
        if (stRunAppInfo.strAppName.empty()) {
          FBD_LOG_ERROR_FOR(pszFactory, "获取当前进程的运行信息无效，检查程序调用顺序！");
          return boost::shared_ptr<CFbdAlarmSrcImpl>();
        }
        return boost::make_shared<CFbdAlarmSrcImpl>(stRunAppInfo.nDomainId, stRunAppInfo.nAppId);
      },
      [pszFactory](CFbdAlarmSrcImpl& rImpl) {
        if (rImpl.resumeServiceThread()) return true;
        FBD_LOG_ERROR_FOR(pszFactory, "启动线程失败！");
        return false;
      });
}

}  // namespace app_fbd
}  // namespace tqx_app
