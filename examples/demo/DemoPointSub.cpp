/*
 * Shows the life of cached points on a clock that the demo moves by hand: subscribe, store, age,
 * sweep, unsubscribe. Points are subscribed by three separate names but stored and read under the
 * joined key, such as "station1.breaker1.pos". Each stage changes the cache and then prints the
 * points concerned, so the order of the calls is what gives the printed lines their meaning. The
 * end covers a data-processing call and the splitting of long keys.
 */
#include <iostream>
#include <string>

#include "DemoSteps.h"
#include "app_fbd/FbdPointSubApi.h"
#include "data_process_api/DataProcessControl.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "os_api/OsControl.h"

namespace demo {
namespace {

// Clock values count units of 100 ns. The start value is 1000000 * 10000 = 10^10 units, which is
// 1000 seconds.
constexpr uint64_t k100nsPerMs = 10000;

void printPoint(tqx_app::app_fbd::CFbdPointSubApi& rPointSub, const std::string& strKey) {
  // These starting values are not printed on a miss, because a nonzero result returns before the
  // value line.
  double dValue = -1.0;
  int nStatus = -1;
  if (rPointSub.getPntValAndSta(strKey, dValue, nStatus) != 0) {
    std::cout << "  " << strKey << ": not cached\n";
    return;
  }
  std::cout << "  " << strKey << ": value " << dValue << ", status " << nStatus << "\n";
}

}  // namespace

bool runPointSubDemo() {
  std::cout << "== point subscription ==\n";
  // The demo drives the clock itself, so the staleness limit passes without waiting.
  tqx_os::os_control::setTestInterruptTime(1000000 * k100nsPerMs);
  boost::shared_ptr<tqx_app::app_fbd::CFbdPointSubApi> ptrPointSub =
      tqx_app::app_fbd::getFbdPointSubApi();
  if (!ptrPointSub) {
    std::cout << "getFbdPointSubApi() gave no instance\n";
    // Both ways out of this function put the system clock back, so that no later code runs on the
    // frozen test clock.
    tqx_os::os_control::useSystemInterruptTime();
    return false;
  }
  std::cout << "holders: " << tqx_app::app_fbd::getFbdPointSubApiUseCount() << "\n";

  ptrPointSub->subscribePnt("station1", "breaker1", "pos");
  ptrPointSub->subscribePnt("station1", "breaker1", "pos");  // a second user of the same point
  ptrPointSub->subscribePnt("station1", "meter1", "kw");
  // Three subscriptions were made for two distinct points. Printing the platform's calls beside
  // its subscriptions shows how the repeated one was passed on.
  std::cout << "subscribe calls at the platform: "
            << tqx_service::dpcda_control::getCallsOf(
                   tqx_service::dpcda_control::EN_DPCDA_SUBSCRIBE)
                   .size()
            << ", points subscribed there: "
            << tqx_service::dpcda_control::getSubscriptions().size() << "\nfreshly subscribed:\n";
  printPoint(*ptrPointSub, "station1.breaker1.pos");

  ptrPointSub->setPntValAndSta("station1.breaker1.pos", 1.0, 0);
  // Keys, values and statuses belong together by position: the meter gets 42.5 with status 0, the
  // unknown key 7.0 with status 0.
  ptrPointSub->batchSetPntValAndSta({"station1.meter1.kw", "station1.unknown.kw"}, {42.5, 7.0},
                                    {0, 0});
  std::cout << "after one single and one batch store (its second key is not subscribed):\n";
  printPoint(*ptrPointSub, "station1.breaker1.pos");
  printPoint(*ptrPointSub, "station1.meter1.kw");
  printPoint(*ptrPointSub, "station1.unknown.kw");

  // The meter is stored again halfway. At the sweep the breaker's value is 6000 ms old and the
  // meter's only 3000 ms, so a limit between the two ages tells them apart.
  tqx_os::os_control::advanceTestInterruptTime(3000 * k100nsPerMs);
  ptrPointSub->setPntValAndSta("station1.meter1.kw", 43.0, 0);
  tqx_os::os_control::advanceTestInterruptTime(3000 * k100nsPerMs);
  ptrPointSub->checkPntTimeout();
  std::cout << "6000 ms later, the meter refreshed after 3000 ms, sweep:\n";
  printPoint(*ptrPointSub, "station1.breaker1.pos");
  printPoint(*ptrPointSub, "station1.meter1.kw");

  // A new value first, so that the next two prints show the effect of the unsubscriptions and not
  // that of the sweep.
  ptrPointSub->setPntValAndSta("station1.breaker1.pos", 0.0, 0);
  ptrPointSub->unsubscribePnt("station1", "breaker1", "pos");
  std::cout << "breaker stored anew, then one of its two users unsubscribed:\n";
  printPoint(*ptrPointSub, "station1.breaker1.pos");
  ptrPointSub->unsubscribePnt("station1", "breaker1", "pos");
  std::cout << "the second too:\n";
  printPoint(*ptrPointSub, "station1.breaker1.pos");

  tqx_service::dataproc_control::setExecDataProcResult(3);
  std::cout << "invokeDataProc(true, 7) gave " << ptrPointSub->invokeDataProc(true, 7);
  const auto vecExecCalls = tqx_service::dataproc_control::getExecDataProcCalls();
  // back() on an empty vector is undefined, and the call may not have reached the service.
  if (!vecExecCalls.empty()) {
    std::cout << "; the service of \"" << vecExecCalls.back().strAppName << "\" got ("
              << vecExecCalls.back().bWholeApp << ", " << vecExecCalls.back().nProcNo << ", "
              << vecExecCalls.back().nOption << ")";
  }
  std::cout << "\n";

  tqx_app::app_fbd::SLongKeyIdTagInfo stKeyInfo;
  // Five parts: first "domain1", second "fbd_demo", third "station1", middle "meter1", last "kw".
  // The key id tag is what follows the second dot, "station1.meter1.kw", which is also the key the
  // point is cached under.
  const std::string strLongKey = "domain1.fbd_demo.station1.meter1.kw";
  if (tqx_app::app_fbd::splitLongKeyIdTag(strLongKey, stKeyInfo) == 0) {
    std::cout << "long key " << strLongKey << ": first " << stKeyInfo.strFirstPart << ", second "
              << stKeyInfo.strSecondPart << ", third " << stKeyInfo.strThirdPart << ", middle "
              << stKeyInfo.strMiddlePart << ", last " << stKeyInfo.strLastPart << ", key id tag "
              << stKeyInfo.strKeyIdTag << "\n";
    printPoint(*ptrPointSub, stKeyInfo.strKeyIdTag);
  }
  // std::endl flushes, so this line is out before the splitter logs its error.
  std::cout << "splitting \"station1.meter1.kw\" (too few parts, logged):" << std::endl;
  // Three parts are fewer than the five needed: the result is 1 and stKeyInfo keeps the fields of
  // the previous split.
  const int nResult = tqx_app::app_fbd::splitLongKeyIdTag("station1.meter1.kw", stKeyInfo);
  std::cout << "  result " << nResult << "\n";

  // Gives up this function's own hold before the holders are counted again.
  ptrPointSub.reset();
  std::cout << "released; holders: " << tqx_app::app_fbd::getFbdPointSubApiUseCount() << "\n";
  tqx_os::os_control::useSystemInterruptTime();
  return true;
}

}  // namespace demo
