/*
 * Keeps data-processing services in memory, one per application name, and runs no real processing
 * behind them. getDataProcInstance finds or creates the service of a name; once started, that
 * object holds its own overrides and step count. The control functions work through one
 * process-wide state: failures and a result set there shape later calls, and calls made by the
 * application are recorded there for reading back.
 */
#include "data_process_api/DataProcessApi.h"

#include <atomic>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <map>
#include <mutex>

#include "data_process_api/DataProcessControl.h"

namespace tqx_service {
namespace {

using dataproc_control::SExecDataProcCall;

// The stand-in's control state and journal. One lock for all.
struct SControlState {
  std::mutex objMutex;
  int nGetFailuresPending = 0;                                      // guarded by objMutex
  int nStartFailuresPending = 0;                                    // guarded by objMutex
  int nStartErrorCode = 0;                                          // guarded by objMutex
  int nExecResult = 0;                                              // guarded by objMutex
  long nStartCalls = 0;                                             // guarded by objMutex
  std::vector<std::string> vecRequestedNames;                       // guarded by objMutex
  std::vector<SExecDataProcCall> vecExecCalls;                      // guarded by objMutex
  // Weak pointers, so that the map alone does not keep a service alive once its last holder lets
  // go.
  std::map<std::string, boost::weak_ptr<CDataProcessApi>> mapOpen;  // guarded by objMutex
};

SControlState& control() {
  static SControlState objState;
  return objState;
}

// Atomic rather than guarded, because getDataProcInstance constructs a service while it already
// holds the non-recursive control lock.
std::atomic<long> g_nLiveServices{0};

// Takes one pending failure from nPending. Caller holds control().objMutex.
bool takePending(int& nPending) {
  if (nPending <= 0) return false;
  --nPending;
  return true;
}

// The service of one application. Its own lock guards its state; the control lock is taken after
// it, never before.
class CDataProcService : public CDataProcessApi {
 public:
  explicit CDataProcService(std::string strAppName) : m_strAppName(std::move(strAppName)) {
    g_nLiveServices.fetch_add(1);
  }
  ~CDataProcService() override { g_nLiveServices.fetch_sub(1); }

  int startService() override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    {
      std::lock_guard<std::mutex> objControlLock(control().objMutex);
      // Counted before the failure check, so failed starts are included.
      ++control().nStartCalls;
      if (takePending(control().nStartFailuresPending)) return control().nStartErrorCode;
    }
    m_bReady = true;
    return 0;
  }

  void stopService() override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    // Only the flag changes: overrides and the step count stay in the object and are reachable
    // again after a restart.
    m_bReady = false;
  }

  bool isServiceReady() const override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    return m_bReady;
  }

  // Needs no lock, since the name is const and set before the object is shared.
  const std::string& getAppName() const override { return m_strAppName; }

  int setManualValue(const std::string& strKeyIdTag, double dValue) override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    if (!m_bReady) return 1;
    m_mapManualValues[strKeyIdTag] = dValue;
    return 0;
  }

  int clearManualValue(const std::string& strKeyIdTag) override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    // The ready check comes first, so a stopped service erases nothing and keeps the override.
    return m_bReady && m_mapManualValues.erase(strKeyIdTag) == 1 ? 0 : 1;
  }

  int getManualValue(const std::string& strKeyIdTag, double& dValue) const override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    if (!m_bReady) return 1;
    const auto itValue = m_mapManualValues.find(strKeyIdTag);
    if (itValue == m_mapManualValues.end()) return 1;
    dValue = itValue->second;
    return 0;
  }

  long getExecutedProcCount() const override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    return m_nExecutedProcs;
  }

  int execDataProc(bool bWholeApp, int nProcNo, int nOption) override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    std::lock_guard<std::mutex> objControlLock(control().objMutex);
    // Recorded before the ready check: a call on a stopped service appears in the journal but
    // returns -1 and does not raise m_nExecutedProcs.
    control().vecExecCalls.push_back(SExecDataProcCall{m_strAppName, bWholeApp, nProcNo, nOption});
    if (!m_bReady) return -1;
    ++m_nExecutedProcs;
    return control().nExecResult;
  }

 private:
  const std::string m_strAppName;
  mutable std::mutex m_objMutex;
  bool m_bReady = false;                            // guarded by m_objMutex
  std::map<std::string, double> m_mapManualValues;  // guarded by m_objMutex
  long m_nExecutedProcs = 0;                        // guarded by m_objMutex
};

}  // namespace

boost::shared_ptr<CDataProcessApi> getDataProcInstance(std::string strAppName) {
  // Held through lookup and creation, so two threads asking for the same name cannot each create a
  // service.
  std::lock_guard<std::mutex> objLock(control().objMutex);
  control().vecRequestedNames.push_back(strAppName);
  if (takePending(control().nGetFailuresPending)) return boost::shared_ptr<CDataProcessApi>();
  // A new name gets an empty weak pointer here, whose lock() gives null just as an expired one
  // does; both cases lead to a new service.
  boost::weak_ptr<CDataProcessApi>& wpOpen = control().mapOpen[strAppName];
  boost::shared_ptr<CDataProcessApi> ptrService = wpOpen.lock();
  if (!ptrService) {
    ptrService = boost::make_shared<CDataProcService>(strAppName);
    wpOpen = ptrService;
  }
  return ptrService;
}

namespace dataproc_control {

void failNextGetInstance(int nCount) {
  std::lock_guard<std::mutex> objLock(control().objMutex);
  control().nGetFailuresPending = nCount;
}

void failNextStart(int nCount, int nErrorCode) {
  // Count and code change under one lock, so no start pairs the new count with the old code. The
  // count replaces what was pending and is not added to it.
  std::lock_guard<std::mutex> objLock(control().objMutex);
  control().nStartFailuresPending = nCount;
  control().nStartErrorCode = nErrorCode;
}

void setExecDataProcResult(int nResult) {
  std::lock_guard<std::mutex> objLock(control().objMutex);
  control().nExecResult = nResult;
}

std::vector<std::string> getRequestedAppNames() {
  std::lock_guard<std::mutex> objLock(control().objMutex);
  return control().vecRequestedNames;
}

std::vector<SExecDataProcCall> getExecDataProcCalls() {
  std::lock_guard<std::mutex> objLock(control().objMutex);
  return control().vecExecCalls;
}

long getStartCallCount() {
  std::lock_guard<std::mutex> objLock(control().objMutex);
  return control().nStartCalls;
}

// Pending failures, the set result and the open services are left as they are.
void clearJournal() {
  std::lock_guard<std::mutex> objLock(control().objMutex);
  control().vecRequestedNames.clear();
  control().vecExecCalls.clear();
  control().nStartCalls = 0;
}

long getLiveServiceCount() { return g_nLiveServices.load(); }

}  // namespace dataproc_control
}  // namespace tqx_service
