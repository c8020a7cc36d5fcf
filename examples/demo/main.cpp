// The demo application: walks the library's interfaces over the platform stand-ins and prints what
// happens at each step.
#include <iostream>

#include "DemoSteps.h"

int main() {
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> ptrSysInfo = demo::runSysInfoDemo();
  if (!ptrSysInfo) return 1;
  demo::runDiagRecordsDemo();
  demo::runDiagStoreDemo(ptrSysInfo->getCurrentRunAppInfo().strAppName);
  if (!demo::runAlarmSrcDemo()) return 1;
  if (!demo::runAlarmCltDemo()) return 1;
  if (!demo::runPointSubDemo()) return 1;
  std::cout << "demo finished\n";
  return 0;
}
