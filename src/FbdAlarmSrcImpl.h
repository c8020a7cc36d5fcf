#pragma once

#include "alarm_server_api/AlmApiForApp.h"
#include "app_fbd/FbdAlarmSrcApi.h"

namespace tqx_app {
namespace app_fbd {

// Owns the alarm service's client object for as long as the application holds the alarm source.
// No lock of its own: the service object is built and started under the factory lock, and addAlarm
// goes straight to the service, which is safe for concurrent callers.
//
// One service object at a time: an instance's destructor delivers what its service object still
// queues on the thread that released it last, after the factory's slot has expired, so the factory
// waits (waitForEarlierServiceObjects) until every earlier service object is gone before it builds
// the next. Without that, a caller that takes the alarm source anew for each alarm could see its
// alarm overtaken by the next one it raised through the next instance.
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

  // Blocks until no service object of an earlier instance exists any more. The factory calls it
  // under its lock once it has found no live instance: every service object left then belongs to an
  // instance that nobody holds, whose destructor runs on another thread and takes no factory lock,
  // so the wait ends once those destructors have delivered their queues.
  static void waitForEarlierServiceObjects();

 private:
  // Counts one service object in the process-wide tally that waitForEarlierServiceObjects reads,
  // from just before the service object is built until just after it is destroyed.
  class CServiceObjectCount {
   public:
    CServiceObjectCount();
    ~CServiceObjectCount();
    CServiceObjectCount(const CServiceObjectCount&) = delete;
    CServiceObjectCount& operator=(const CServiceObjectCount&) = delete;
  };

  // Declared before m_objAlmApi: built before it and destroyed after it.
  CServiceObjectCount m_objServiceObjectCount;
  tqx_service::CAlmApiForApp m_objAlmApi;
};

}  // namespace app_fbd
}  // namespace tqx_app
