#include "dp_chg_data_api/DpcdaForApp.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "dp_chg_data_api/DpcdaControl.h"

namespace tqx_service {
namespace {

using dpcda_control::EnDpcdaCall;
using dpcda_control::SDpcdaCall;
using dpcda_control::TPointName;

// The hold of one call at a point where a test wants other calls to run (holdNextSubscribe,
// holdNextLastRelease). Its own lock, so that a held call keeps every other call of the stand-in
// free to run.
class CCallHold {
 public:
  void arm() {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    m_enStage = EN_ARMED;
  }

  // Called by every call of its kind at the point of the hold; waits there when the hold is armed.
  void passThrough() {
    std::unique_lock<std::mutex> objLock(m_objMutex);
    if (m_enStage != EN_ARMED) return;
    m_enStage = EN_HOLDING;
    const unsigned long nRelease = m_nReleases;
    m_objChanged.notify_all();
    // Waits for this release, not for a stage: a hold armed anew right after it must not keep
    // this call waiting.
    m_objChanged.wait(objLock, [this, nRelease] { return m_nReleases != nRelease; });
  }

  void waitUntilHeld() {
    std::unique_lock<std::mutex> objLock(m_objMutex);
    m_objChanged.wait(objLock, [this] { return m_enStage == EN_HOLDING; });
  }

  void release() {
    {
      std::lock_guard<std::mutex> objLock(m_objMutex);
      m_enStage = EN_IDLE;
      ++m_nReleases;
    }
    m_objChanged.notify_all();
  }

 private:
  enum EnStage { EN_IDLE, EN_ARMED, EN_HOLDING };

  std::mutex m_objMutex;
  std::condition_variable m_objChanged;
  EnStage m_enStage = EN_IDLE;    // guarded by m_objMutex
  unsigned long m_nReleases = 0;  // guarded by m_objMutex
};

CCallHold& subscribeHold() {
  static CCallHold objHold;
  return objHold;
}

CCallHold& lastReleaseHold() {
  static CCallHold objHold;
  return objHold;
}

// The library's global thread. In the real service it carries the connection to the data-change
// server; the stand-in's thread only lives from the first start to the last release, since nothing
// is delivered to the library's clients.
//
// Each thread is told to stop by its own serial, not by a flag shared with its successor: a start
// right after the last release may build the next thread before the released one has woken, and
// must neither keep that one waiting (its release would join it until the next release) nor be
// reported as not running when that one ends.
class CGlobalThread {
 public:
  // A process that ends without the last release still stops the thread cleanly.
  ~CGlobalThread() {
    {
      std::lock_guard<std::mutex> objLock(m_objMutex);
      m_nStopsRequested = m_nStarted;
    }
    m_objChanged.notify_all();
    if (m_objThread.joinable()) m_objThread.join();
  }

  void start(bool bWaitUntilRunning) {
    std::unique_lock<std::mutex> objLock(m_objMutex);
    // Counted only once the thread exists: a start that throws leaves no user behind.
    if (m_nUsers == 0) {
      const unsigned long nSerial = m_nStarted + 1;
      m_objThread = std::thread([this, nSerial] { run(nSerial); });
      m_nStarted = nSerial;
    }
    ++m_nUsers;
    if (bWaitUntilRunning) {
      m_objChanged.wait(objLock, [this] { return m_nRunning == m_nStarted; });
    }
  }

  bool release() {
    std::thread objFinished;
    {
      std::lock_guard<std::mutex> objLock(m_objMutex);
      if (m_nUsers == 0) return false;
      if (--m_nUsers > 0) return true;
      m_nStopsRequested = m_nStarted;
      objFinished = std::move(m_objThread);
    }
    lastReleaseHold().passThrough();
    m_objChanged.notify_all();
    objFinished.join();
    return true;
  }

  bool isRunning() {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    return m_nUsers > 0;
  }

 private:
  void run(unsigned long nSerial) {
    std::unique_lock<std::mutex> objLock(m_objMutex);
    if (m_nRunning < nSerial) m_nRunning = nSerial;
    m_objChanged.notify_all();
    m_objChanged.wait(objLock, [this, nSerial] { return m_nStopsRequested >= nSerial; });
  }

  std::mutex m_objMutex;
  std::condition_variable m_objChanged;
  int m_nUsers = 0;                     // guarded by m_objMutex
  unsigned long m_nStarted = 0;         // guarded by m_objMutex; serial of the newest thread
  unsigned long m_nRunning = 0;         // guarded by m_objMutex; newest serial that has run
  unsigned long m_nStopsRequested = 0;  // guarded by m_objMutex; threads up to it are to stop
  std::thread m_objThread;              // guarded by m_objMutex
};

// The stand-in's state: the journal, the live clients and their subscriptions. One lock for all.
struct SServiceState {
  std::mutex objMutex;
  std::vector<SDpcdaCall> vecJournal;                        // guarded by objMutex
  std::map<unsigned long, std::set<TPointName>> mapClients;  // guarded by objMutex
  unsigned long nLastClientId = 0;                           // guarded by objMutex
};

SServiceState& state() {
  static SServiceState objState;
  return objState;
}

CGlobalThread& globalThread() {
  static CGlobalThread objThread;
  return objThread;
}

std::atomic<int> g_nInitFailuresPending{0};

bool consumeInitFailure() {
  int nPending = g_nInitFailuresPending.load();
  while (nPending > 0) {
    if (g_nInitFailuresPending.compare_exchange_weak(nPending, nPending - 1)) return true;
  }
  return false;
}

// Caller holds state().objMutex.
void journal(EnDpcdaCall enCall, unsigned long nClientId, bool bFlag, const TPointName& arrName) {
  state().vecJournal.push_back(
      SDpcdaCall{enCall, nClientId, bFlag, arrName[0], arrName[1], arrName[2]});
}

void journalLocked(EnDpcdaCall enCall, unsigned long nClientId, bool bFlag) {
  std::lock_guard<std::mutex> objLock(state().objMutex);
  journal(enCall, nClientId, bFlag, TPointName());
}

unsigned long registerClient() {
  std::lock_guard<std::mutex> objLock(state().objMutex);
  const unsigned long nClientId = ++state().nLastClientId;
  state().mapClients[nClientId];
  journal(dpcda_control::EN_DPCDA_CONSTRUCT, nClientId, false, TPointName());
  return nClientId;
}

}  // namespace

bool CDpcdaForApp::initGlobalThread(bool bWaitUntilRunning) {
  journalLocked(dpcda_control::EN_DPCDA_INIT_GLOBAL_THREAD, 0, bWaitUntilRunning);
  if (consumeInitFailure()) return false;
  globalThread().start(bWaitUntilRunning);
  return true;
}

bool CDpcdaForApp::releaseGlobalThread() {
  journalLocked(dpcda_control::EN_DPCDA_RELEASE_GLOBAL_THREAD, 0, false);
  return globalThread().release();
}

CDpcdaForApp::CDpcdaForApp() : m_nClientId(registerClient()) {}

CDpcdaForApp::~CDpcdaForApp() {
  std::lock_guard<std::mutex> objLock(state().objMutex);
  state().mapClients.erase(m_nClientId);
  journal(dpcda_control::EN_DPCDA_DESTRUCT, m_nClientId, false, TPointName());
}

void CDpcdaForApp::subscribe(const std::string& strFirst, const std::string& strSecond,
                             const std::string& strThird) {
  const TPointName arrName{strFirst, strSecond, strThird};
  {
    std::lock_guard<std::mutex> objLock(state().objMutex);
    state().mapClients[m_nClientId].insert(arrName);
    journal(dpcda_control::EN_DPCDA_SUBSCRIBE, m_nClientId, false, arrName);
  }
  subscribeHold().passThrough();
}

void CDpcdaForApp::unsubscribe(const std::string& strFirst, const std::string& strSecond,
                               const std::string& strThird) {
  const TPointName arrName{strFirst, strSecond, strThird};
  std::lock_guard<std::mutex> objLock(state().objMutex);
  state().mapClients[m_nClientId].erase(arrName);
  journal(dpcda_control::EN_DPCDA_UNSUBSCRIBE, m_nClientId, false, arrName);
}

namespace dpcda_control {

void failNextInitGlobalThread(int nCount) { g_nInitFailuresPending.store(nCount); }

std::vector<SDpcdaCall> getCallJournal() {
  std::lock_guard<std::mutex> objLock(state().objMutex);
  return state().vecJournal;
}

void clearCallJournal() {
  std::lock_guard<std::mutex> objLock(state().objMutex);
  state().vecJournal.clear();
}

std::vector<SDpcdaCall> getCallsOf(EnDpcdaCall enCall) {
  std::vector<SDpcdaCall> vecCalls = getCallJournal();
  vecCalls.erase(
      std::remove_if(vecCalls.begin(), vecCalls.end(),
                     [enCall](const SDpcdaCall& stCall) { return stCall.enCall != enCall; }),
      vecCalls.end());
  return vecCalls;
}

void holdNextSubscribe() { subscribeHold().arm(); }

void waitUntilSubscribeHeld() { subscribeHold().waitUntilHeld(); }

void releaseHeldSubscribe() { subscribeHold().release(); }

void holdNextLastRelease() { lastReleaseHold().arm(); }

void waitUntilLastReleaseHeld() { lastReleaseHold().waitUntilHeld(); }

void releaseHeldLastRelease() { lastReleaseHold().release(); }

bool isGlobalThreadRunning() { return globalThread().isRunning(); }

size_t getLiveClientCount() {
  std::lock_guard<std::mutex> objLock(state().objMutex);
  return state().mapClients.size();
}

std::vector<TPointName> getSubscriptions() {
  std::lock_guard<std::mutex> objLock(state().objMutex);
  std::vector<TPointName> vecNames;
  for (const auto& objClient : state().mapClients) {
    vecNames.insert(vecNames.end(), objClient.second.begin(), objClient.second.end());
  }
  std::sort(vecNames.begin(), vecNames.end());
  return vecNames;
}

}  // namespace dpcda_control
}  // namespace tqx_service
