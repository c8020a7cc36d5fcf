#pragma once

#include <boost/shared_ptr.hpp>

#include "app_fbd/FbdExport.h"
#include "pub_sysinfo_api/RunAppInfo.h"
#include "pub_sysinfo_api/SysInfoApi.h"

namespace tqx_app {
namespace app_fbd {

// System information and the record of the running application.
//
// Set the record (with a non-empty strAppName) right after the first getFbdSysInfoApi() and keep
// holding the interface: the diagnostic-data store, the alarm source and the point subscription
// read the record while they start, and an instance nobody holds is destroyed with its record.
//
// Thread safety: getSysInfo and getCurrentRunAppInfo may run on any number of threads at once. The
// record has no lock: setCurrentRunAppInfo must not run while any thread reads the record.
class APP_FBD_EXPORT CFbdSysInfoApi {
 public:
  virtual ~CFbdSysInfoApi() = default;

  // The platform's system-information object. Valid while this interface is held.
  virtual tqx_public::CSysInfo& getSysInfo() = 0;

  // The stored record. Logs an ERROR on every call while the record's strAppName is empty, and
  // returns the record all the same.
  virtual const tqx_public::SRunAppInfo& getCurrentRunAppInfo() = 0;

  // Copies stRunAppInfo over the stored record.
  virtual void setCurrentRunAppInfo(const tqx_public::SRunAppInfo& stRunAppInfo) = 0;
};

// The process-wide system-information interface: the live instance, or a new one with an
// all-default record, or an empty pointer when the platform gives no system-information object.
APP_FBD_EXPORT boost::shared_ptr<CFbdSysInfoApi> getFbdSysInfoApi();

}  // namespace app_fbd
}  // namespace tqx_app
