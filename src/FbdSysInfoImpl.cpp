/*
 * Keeps one shared instance that holds the platform's system-information object and the
 * running-application record, both of which go when the last holder lets go.
 */
#include "FbdSysInfoImpl.h"

#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "FbdLog.h"
#include "FbdSingleton.h"

namespace tqx_app {
namespace app_fbd {

boost::mutex g_objSysInfoMutex;
boost::weak_ptr<CFbdSysInfoImpl> g_wpSysInfoImpl;  // guarded by g_objSysInfoMutex

bool CFbdSysInfoImpl::createPlatformObject() { return createSysInfoInstance(&m_ptrSysInfo); }

// Needs a successful createPlatformObject, which the factory ensures before it hands the instance
// out.
tqx_public::CSysInfo& CFbdSysInfoImpl::getSysInfo() { return *m_ptrSysInfo; }

const tqx_public::SRunAppInfo& CFbdSysInfoImpl::getCurrentRunAppInfo() {
  // An empty name is only logged; the record is returned all the same.
  if (m_stRunAppInfo.strAppName.empty()) {
    FBD_LOG_ERROR("getCurrentRunAppInfo(): 尚未设置，检查程序！");
  }
  return m_stRunAppInfo;
}

void CFbdSysInfoImpl::setCurrentRunAppInfo(const tqx_public::SRunAppInfo& stRunAppInfo) {
  m_stRunAppInfo = stRunAppInfo;
}

boost::shared_ptr<CFbdSysInfoApi> getFbdSysInfoApi() {
  return getSingletonInstance(g_objSysInfoMutex, g_wpSysInfoImpl,
                              [](CFbdSysInfoImpl& rImpl) { return rImpl.createPlatformObject(); });
}

}  // namespace app_fbd
}  // namespace tqx_app
