// Uses the installed library through its public headers only.
#include <iostream>

#include "app_fbd/FbdSysInfoApi.h"

int main() {
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> ptrSysInfo =
      tqx_app::app_fbd::getFbdSysInfoApi();
  if (!ptrSysInfo) return 1;
  tqx_public::SRunAppInfo stRunAppInfo;
  stRunAppInfo.strAppName = "consumer";
  ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
  std::cout << "consumer: " << ptrSysInfo->getCurrentRunAppInfo().strAppName << "\n";
  return ptrSysInfo->getCurrentRunAppInfo().strAppName == "consumer" ? 0 : 1;
}
