/*
 * Sends one alarm through the alarm source and waits until the service behind it reports a
 * delivery, then prints what arrived. The control functions observe the service's side, so
 * acceptance by addAlarm and actual delivery are checked separately.
 */
#include <iostream>

#include "DemoSteps.h"
#include "alarm_server_api/AlmApiControl.h"
#include "app_fbd/FbdAlarmSrcApi.h"

namespace demo {

bool runAlarmSrcDemo() {
  std::cout << "== alarm source ==\n";
  namespace almapi_control = tqx_service::almapi_control;
  // Clears earlier deliveries first; a leftover one could satisfy the wait for one alarm below
  // before this alarm has arrived.
  almapi_control::clearDeliveredAlarms();
  boost::shared_ptr<tqx_app::app_fbd::CFbdAlarmSrcApi> ptrAlarmSrc =
      tqx_app::app_fbd::getFbdAlarmSrcApi();
  if (!ptrAlarmSrc) {
    std::cout << "getFbdAlarmSrcApi() gave no instance\n";
    return false;
  }
  tqx_idlfile::SAppAddAlm stAlarm;
  stAlarm.set_domain_id(1);
  stAlarm.set_app_id(12);
  stAlarm.set_alm_type(3);
  stAlarm.set_priority(1);
  stAlarm.set_time_stamp(1700000000000);
  stAlarm.set_key_id_tag("station1.bay2.pump1.overload");
  stAlarm.set_content("1 号泵过载");
  const bool bAccepted = ptrAlarmSrc->addAlarm(stAlarm);
  std::cout << "addAlarm(" << stAlarm.key_id_tag() << ") = " << (bAccepted ? "true" : "false")
            << "\n";
  // The short circuit skips the wait when the alarm was refused, as there would be no delivery to
  // wait for.
  if (!bAccepted || !almapi_control::waitForDeliveredAlarms(1, 5000)) {
    std::cout << "the alarm service delivered nothing\n";
    return false;
  }
  for (const almapi_control::SDeliveredAlarm& stDelivered : almapi_control::getDeliveredAlarms()) {
    std::cout << "delivered by the service of domain " << stDelivered.nDomainId << ", app "
              << stDelivered.nAppId << ": " << stDelivered.stAppAddAlm.key_id_tag() << " \""
              << stDelivered.stAppAddAlm.content() << "\" priority "
              << stDelivered.stAppAddAlm.priority() << "\n";
  }
  return true;  // releasing ptrAlarmSrc suspends the service thread and destroys its object
}

}  // namespace demo
