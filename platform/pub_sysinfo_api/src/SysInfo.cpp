/*
 * Builds a CSysInfo from the host name and process id behind a C-linkage factory, while two
 * process-wide atomics let a test make calls fail and count them.
 */
#include <unistd.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <climits>

#include "pub_sysinfo_api/SysInfoApi.h"
#include "pub_sysinfo_api/SysInfoControl.h"

namespace {

std::atomic<int> g_nFailuresPending{0};
std::atomic<long> g_nCreateCalls{0};

// Takes one pending failure, if there is one.
bool consumeFailure() {
  int nPending = g_nFailuresPending.load();
  while (nPending > 0) {
    // A failed exchange reloads nPending, so the loop retries with the current count and two
    // threads cannot take the same failure.
    if (g_nFailuresPending.compare_exchange_weak(nPending, nPending - 1)) return true;
  }
  return false;
}

}  // namespace

extern "C" bool createSysInfoInstance(boost::shared_ptr<tqx_public::CSysInfo>* pSysInfo) {
  g_nCreateCalls.fetch_add(1);
  // The call is already counted here, so refused calls count too. A null pointer is refused first
  // and uses up no pending failure.
  if (pSysInfo == nullptr || consumeFailure()) return false;
  char szHost[HOST_NAME_MAX + 1] = {};
  // One byte is kept back from the call, so the zeroed buffer stays terminated even if the name is
  // cut short.
  if (gethostname(szHost, sizeof szHost - 1) != 0) szHost[0] = '\0';
  *pSysInfo = boost::make_shared<tqx_public::CSysInfo>(szHost, static_cast<int>(getpid()));
  return true;
}

namespace tqx_public {
namespace sysinfo_control {

void failNextCreateSysInfo(int nCount) { g_nFailuresPending.store(nCount); }

long getCreateSysInfoCallCount() { return g_nCreateCalls.load(); }

}  // namespace sysinfo_control
}  // namespace tqx_public
