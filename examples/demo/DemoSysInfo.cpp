/*
 * Obtains the system-information interface, stores the record of the running application in it and
 * reads that record back for printing. The shared pointer goes to the caller, who decides how long
 * it is held.
 */
#include <iostream>

#include "DemoSteps.h"
#include "app_fbd/FbdSysInfoApi.h"

namespace demo {

boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> runSysInfoDemo() {
  std::cout << "== system information ==\n";
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> ptrSysInfo =
      tqx_app::app_fbd::getFbdSysInfoApi();
  if (!ptrSysInfo) {
    std::cout << "getFbdSysInfoApi() gave no instance\n";
    // The null pointer is passed on as the sign of failure; main then exits with 1.
    return ptrSysInfo;
  }
  tqx_public::SRunAppInfo stRunAppInfo;
  stRunAppInfo.nDomainId = 1;
  stRunAppInfo.nAppId = 12;
  stRunAppInfo.strAppName = "fbd_demo";
  stRunAppInfo.strHostName = ptrSysInfo->getSysInfo().getHostName();
  stRunAppInfo.setSubSystemIds = {1, 2};
  ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);

  // Printed from the interface, not from stRunAppInfo, so the output shows what was really stored.
  const tqx_public::SRunAppInfo& stStored = ptrSysInfo->getCurrentRunAppInfo();
  std::cout << "host " << ptrSysInfo->getSysInfo().getHostName() << ", process "
            << ptrSysInfo->getSysInfo().getProcessId() << "\n"
            << "running application: name=" << stStored.strAppName
            << " domain=" << stStored.nDomainId << " app id=" << stStored.nAppId
            << " sub systems=" << stStored.setSubSystemIds.size() << "\n";
  return ptrSysInfo;
}

}  // namespace demo
