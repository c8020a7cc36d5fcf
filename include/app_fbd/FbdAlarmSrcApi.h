#pragma once

#include <boost/shared_ptr.hpp>

#include "app_fbd/FbdExport.h"
#include "idl_files/AppAlarm.pb.h"

namespace tqx_app {
namespace app_fbd {

// Raises the application's own alarms through the platform's alarm service.
//
// Create the system-information interface and set its running-application record first: the
// alarm source builds its service object from that record's domain and application ids.
//
// Thread safety: addAlarm takes no lock of the library and may run on any number of threads at
// once.
class APP_FBD_EXPORT CFbdAlarmSrcApi {
 public:
  virtual ~CFbdAlarmSrcApi() {}

  // Hands stAppAddAlm, unchanged and unread, to the alarm service and returns the service's answer
  // as it is. Logs nothing.
  virtual bool addAlarm(tqx_idlfile::SAppAddAlm& stAppAddAlm) = 0;
};

// The process-wide alarm source: the live instance, or a new one whose alarm-service thread runs.
// An empty pointer, with an ERROR record, when the system-information interface cannot be had, its
// record has no application name, or the service thread does not start; the next call tries again.
APP_FBD_EXPORT boost::shared_ptr<CFbdAlarmSrcApi> getFbdAlarmSrcApi();

}  // namespace app_fbd
}  // namespace tqx_app
