#pragma once

// The world of a running application for tests, fuzz targets and benchmarks: the
// system-information interface held with its running-application record set, and the point
// subscription's destructor pause skipped instead of slept. Released and restored on destruction.

#include <boost/shared_ptr.hpp>
#include <string>

#include "app_fbd/FbdSysInfoApi.h"
#include "os_api/OsControl.h"

namespace fbd_test {

class CRunningApp {
 public:
  explicit CRunningApp(const std::string& strAppName, int nDomainId = 0, int nAppId = 0) {
    tqx_os::os_control::setSleepHook([](uint32_t) {});
    m_ptrSysInfo = tqx_app::app_fbd::getFbdSysInfoApi();
    if (!m_ptrSysInfo) return;
    tqx_public::SRunAppInfo stRunAppInfo;
    stRunAppInfo.nDomainId = nDomainId;
    stRunAppInfo.nAppId = nAppId;
    stRunAppInfo.strAppName = strAppName;
    m_ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
  }
  ~CRunningApp() {
    m_ptrSysInfo.reset();
    tqx_os::os_control::setSleepHook(nullptr);
  }
  CRunningApp(const CRunningApp&) = delete;
  CRunningApp& operator=(const CRunningApp&) = delete;

  // false when the platform gave no system-information object.
  bool ready() const { return static_cast<bool>(m_ptrSysInfo); }

 private:
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> m_ptrSysInfo;
};

}  // namespace fbd_test
