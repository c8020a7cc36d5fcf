// Uses the installed library through its public headers only.
#include <iostream>

#include "app_fbd/FbdDiagDataStruct.h"
#include "app_fbd/FbdSysInfoApi.h"

int main() {
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> ptrSysInfo =
      tqx_app::app_fbd::getFbdSysInfoApi();
  if (!ptrSysInfo) return 1;
  tqx_public::SRunAppInfo stRunAppInfo;
  stRunAppInfo.strAppName = "consumer";
  ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
  // The value key's members are the library's own.
  const tqx_app::app_fbd::SFbdValueKey stValueKey;
  if (stValueKey.toString() != "null" || stValueKey.isValid()) return 1;
  std::cout << "consumer: " << ptrSysInfo->getCurrentRunAppInfo().strAppName << "\n";
  return ptrSysInfo->getCurrentRunAppInfo().strAppName == "consumer" ? 0 : 1;
}
