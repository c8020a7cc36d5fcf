#pragma once

#include <array>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app_fbd/FbdPointSubApi.h"
#include "data_process_api/DataProcessApi.h"
#include "dp_chg_data_api/DpcdaForApp.h"

namespace tqx_app {
namespace app_fbd {

// Milliseconds of the platform's unbiased interrupt time: never decreasing, the same for every
// thread, not advancing while the machine sleeps.
long long getMonotonicMsec();

// One entry of the point cache. No locking of its own: the owner of the cache holds its lock.
struct SPntInfo {
  // An entry older than this, in milliseconds, is stale.
  static constexpr long long kTimeoutMs = 5500;

  double dValue = 0.0;           // the last stored value; 0.0 again once marked stale
  int nStatus = 4;               // the last stored status; 4 (no value) again once marked stale
  int nRefCount = 0;             // subscriptions of the point still open
  long long llUpdateTimeMs = 0;  // clock reading at the last store; 0 means never stored

  void addRef() { ++nRefCount; }
  // Never takes the count below 0.
  void releaseRef() {
    if (nRefCount > 0) --nRefCount;
  }
  void getValAndSta(double& dOutValue, int& nOutStatus) const {
    dOutValue = dValue;
    nOutStatus = nStatus;
  }
  void setValAndSta(double dNewValue, int nNewStatus) {
    dValue = dNewValue;
    nStatus = nNewStatus;
  }
  void setUpdateTime(long long llTimeMs) { llUpdateTimeMs = llTimeMs; }
  // Reads the clock: true when more than kTimeoutMs have passed since the last store.
  bool isTimeout() const;
  // Value 0.0 and status 4; the update time stays, so the entry is marked again at the next sweep.
  void setTimeout() {
    dValue = 0.0;
    nStatus = 4;
  }
};

// The point-subscription interface over the platform's data-change client and data-processing
// service.
//
// Locking: m_objMutex guards the cache and is held for the whole of each cache operation, including
// the platform unsubscribe call and the clock reading of a single store. Outside it: the platform
// subscribe call, the size check and the clock reading of a batch, and invokeDataProc.
//
// The subscriptions of one key are serialised by a key lock, one of m_arrKeyMutex chosen by the
// key's hash, held by subscribePnt and unsubscribePnt from before the platform call to the end of
// the count change. So the platform calls and count changes of one key happen in one order: a
// subscribe cannot reach the platform while the key's last unsubscribe is ending the platform
// subscription, only to count itself afterwards on a subscription that no longer exists. Points
// of different key locks, and every other cache operation, never wait for a subscribe call.
// Lock order: a key lock, then m_objMutex; never the reverse, never two key locks at once, and no
// other lock of the library while either is held.
//
// The two platform pointers are set by initialize before the instance is handed out and cleared
// by the destructor after the last holder let go, so the operations read them without the lock.
class CFbdPointSubImpl : public CFbdPointSubApi {
 public:
  CFbdPointSubImpl() = default;
  // Releases the platform objects, pauses 100 ms and releases the data-change library's global
  // thread when initialize started it, also after a later step of initialize failed. A start that
  // failed took no count of the thread, so none is given back: the thread is counted by its users,
  // and another holder's count must stay. Cached points are not unsubscribed one by one.
  ~CFbdPointSubImpl() override;
  CFbdPointSubImpl(const CFbdPointSubImpl&) = delete;
  CFbdPointSubImpl& operator=(const CFbdPointSubImpl&) = delete;

  // The factory's start-up step: starts the data-change library's global thread, creates the
  // data-change client, opens the data-processing service under the running application's name
  // and starts it. Returns 0 when ready; 1 at the first failure, logged as an ERROR except when no
  // system-information interface can be had.
  int initialize();

  void subscribePnt(const std::string& strFirstPart, const std::string& strSecondPart,
                    const std::string& strThirdPart) override;
  void unsubscribePnt(const std::string& strFirstPart, const std::string& strSecondPart,
                      const std::string& strThirdPart) override;
  int getPntValAndSta(const std::string& strKey, double& dValue, int& nStatus) override;
  int invokeDataProc(bool bFlag, int nNumber) override;
  int setPntValAndSta(const std::string& strKey, double dValue, int nStatus) override;
  int batchSetPntValAndSta(const std::vector<std::string>& vecKeys,
                           const std::vector<double>& vecValues,
                           const std::vector<int>& vecStatuses) override;
  void checkPntTimeout() override;

 private:
  // The entry of strKey, or null. Caller holds m_objMutex.
  SPntInfo* findPnt(const std::string& strKey);
  // The lock that serialises the subscriptions of strKey.
  boost::mutex& keyMutexOf(const std::string& strKey);

  // Enough key locks that unrelated points seldom share one; a few kilobytes per instance.
  static constexpr size_t kKeyMutexCount = 64;

  boost::shared_ptr<tqx_service::CDpcdaForApp> m_ptrDpcda;        // set by initialize only
  boost::shared_ptr<tqx_service::CDataProcessApi> m_ptrDataProc;  // set by initialize only
  std::map<std::string, SPntInfo> m_mapPntInfo;                   // guarded by m_objMutex
  boost::mutex m_objMutex;
  std::array<boost::mutex, kKeyMutexCount> m_arrKeyMutex;
  bool m_bGlobalThreadHeld = false;  // set by initialize only
};

}  // namespace app_fbd
}  // namespace tqx_app
