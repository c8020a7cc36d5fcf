#pragma once

#include <memory>

#include "idl_files/AppAlarm.pb.h"

namespace tqx_service {

class CAlmApiWorker;

// The alarm service's client object of one application. Alarms handed to addAlarm wait in a queue
// that the object's own delivery thread empties, in the order they were added, towards the alarm
// service. All operations may be called from any thread.
class CAlmApiForApp {
 public:
  // nDomainId and nAppId name the application towards the alarm service; no thread runs yet.
  CAlmApiForApp(int nDomainId, int nAppId);
  // Stops the delivery thread as suspendThread(true) does, when it still runs.
  virtual ~CAlmApiForApp();

  CAlmApiForApp(const CAlmApiForApp&) = delete;
  CAlmApiForApp& operator=(const CAlmApiForApp&) = delete;

  // Starts the delivery thread (true), or keeps the one that runs (true); false when the thread
  // cannot be started. Alarms still queued are delivered once it runs.
  bool resumeThread();

  // Stops the delivery thread. bDeliverQueued true: every alarm queued before the call is delivered
  // first; false: the thread ends after the alarm at hand and the rest stay queued for the next
  // resumeThread. Returns true when a thread was running, false when none was.
  bool suspendThread(bool bDeliverQueued);

  // Queues a copy of stAppAddAlm for delivery and returns true while the delivery thread runs;
  // returns false and queues nothing while it does not.
  bool addAlarm(tqx_idlfile::SAppAddAlm& stAppAddAlm);

 private:
  std::unique_ptr<CAlmApiWorker> m_ptrWorker;
};

}  // namespace tqx_service
