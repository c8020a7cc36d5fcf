#pragma once

#include "alarm_server_api/AlmApiForApp.h"
#include "app_fbd/FbdAlarmSrcApi.h"

namespace tqx_app {
namespace app_fbd {

// Owns the alarm service's client object for as long as the application holds the alarm source.
// No lock of its own: the service object is built and started under the factory lock, and addAlarm
// goes straight to the service, which is safe for concurrent callers.
class CFbdAlarmSrcImpl : public CFbdAlarmSrcApi {
 public:
  // Builds the service object with the two integers in the order given; starts no thread.
  CFbdAlarmSrcImpl(int nDomainId, int nAppId);
  // Suspends the service thread (with true) before the service object goes, also when it never
  // started.
  ~CFbdAlarmSrcImpl() override;

  // The factory's start-up step: resumes the service thread; false when it does not start.
  bool resumeServiceThread();

  bool addAlarm(tqx_idlfile::SAppAddAlm& stAppAddAlm) override;

 private:
  tqx_service::CAlmApiForApp m_objAlmApi;
};

}  // namespace app_fbd
}  // namespace tqx_app
