#include "alarm_server_api/AlmApiForApp.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "AlmApiControlState.h"

namespace tqx_service {

namespace state = almapi_control_state;

// The queue and the delivery thread of one service object.
//
// Locks: m_objThreadMutex serialises starting and stopping the thread and is taken first;
// m_objQueueMutex guards the queue and the flags that the thread reads, and is held only briefly
// (never while an alarm is handed to the sink, never while joining).
class CAlmApiWorker {
 public:
  CAlmApiWorker(int nDomainId, int nAppId)
      : m_nObjectId(state::nextObjectId()), m_nDomainId(nDomainId), m_nAppId(nAppId) {}

  long objectId() const { return m_nObjectId; }

  bool start() {
    std::lock_guard<std::mutex> objThreadLock(m_objThreadMutex);
    if (m_objThread.joinable()) return true;
    if (state::takeResumeFailure()) return false;
    {
      std::lock_guard<std::mutex> objLock(m_objQueueMutex);
      m_bStopRequested = false;
      m_bAccepting = true;
    }
    try {
      m_objThread = std::thread(&CAlmApiWorker::deliverUntilStopped, this);
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> objLock(m_objQueueMutex);
      m_bAccepting = false;
      return false;
    }
    return true;
  }

  bool stop(bool bDeliverQueued) {
    std::lock_guard<std::mutex> objThreadLock(m_objThreadMutex);
    if (!m_objThread.joinable()) return false;
    {
      std::lock_guard<std::mutex> objLock(m_objQueueMutex);
      m_bAccepting = false;
      m_bStopRequested = true;
      m_bDeliverQueued = bDeliverQueued;
    }
    state::noteStopRequested(m_nObjectId);
    m_objWake.notify_all();
    m_objThread.join();
    return true;
  }

  bool enqueue(const tqx_idlfile::SAppAddAlm& stAppAddAlm) {
    bool bForcedAnswer = false;
    const bool bForced = state::getForcedAddAlarmAnswer(bForcedAnswer);
    {
      std::lock_guard<std::mutex> objLock(m_objQueueMutex);
      const bool bQueue = bForced ? bForcedAnswer : m_bAccepting;
      if (!bQueue) return false;
      m_dqQueue.push_back(stAppAddAlm);
    }
    m_objWake.notify_one();
    return true;
  }

 private:
  // The thread's body: hands queued alarms to the sink in order until told to stop.
  void deliverUntilStopped() {
    std::unique_lock<std::mutex> objLock(m_objQueueMutex);
    for (;;) {
      m_objWake.wait(objLock, [this] { return m_bStopRequested || !m_dqQueue.empty(); });
      if (m_dqQueue.empty() || (m_bStopRequested && !m_bDeliverQueued)) return;
      almapi_control::SDeliveredAlarm stDelivered{m_nObjectId, m_nDomainId, m_nAppId,
                                                  std::move(m_dqQueue.front())};
      m_dqQueue.pop_front();
      objLock.unlock();
      state::waitWhileDeliveriesHeld(m_nObjectId);
      state::deliverAlarm(std::move(stDelivered));
      objLock.lock();
    }
  }

  const long m_nObjectId;
  const int m_nDomainId;
  const int m_nAppId;

  std::mutex m_objThreadMutex;
  std::thread m_objThread;  // guarded by m_objThreadMutex

  std::mutex m_objQueueMutex;
  std::condition_variable m_objWake;              // signalled when the queue or the flags change
  std::deque<tqx_idlfile::SAppAddAlm> m_dqQueue;  // guarded by m_objQueueMutex
  bool m_bAccepting = false;                      // guarded by m_objQueueMutex
  bool m_bStopRequested = false;                  // guarded by m_objQueueMutex
  bool m_bDeliverQueued = true;                   // guarded by m_objQueueMutex
};

namespace {

const char* boolText(bool bValue) { return bValue ? "true" : "false"; }

}  // namespace

CAlmApiForApp::CAlmApiForApp(int nDomainId, int nAppId)
    : m_ptrWorker(new CAlmApiWorker(nDomainId, nAppId)) {
  state::recordCall(m_ptrWorker->objectId(), "CAlmApiForApp(" + std::to_string(nDomainId) + ", " +
                                                 std::to_string(nAppId) + ")");
}

CAlmApiForApp::~CAlmApiForApp() {
  state::recordCall(m_ptrWorker->objectId(), "~CAlmApiForApp()");
  // A std::thread destroyed while joinable ends the process: a caller that never suspended still
  // gets its queued alarms delivered and a clean end.
  m_ptrWorker->stop(true);
}

bool CAlmApiForApp::resumeThread() {
  const bool bStarted = m_ptrWorker->start();
  state::recordCall(m_ptrWorker->objectId(), std::string("resumeThread() = ") + boolText(bStarted));
  return bStarted;
}

bool CAlmApiForApp::suspendThread(bool bDeliverQueued) {
  const bool bWasRunning = m_ptrWorker->stop(bDeliverQueued);
  state::recordCall(
      m_ptrWorker->objectId(),
      std::string("suspendThread(") + boolText(bDeliverQueued) + ") = " + boolText(bWasRunning));
  return bWasRunning;
}

bool CAlmApiForApp::addAlarm(tqx_idlfile::SAppAddAlm& stAppAddAlm) {
  return m_ptrWorker->enqueue(stAppAddAlm);
}

}  // namespace tqx_service
