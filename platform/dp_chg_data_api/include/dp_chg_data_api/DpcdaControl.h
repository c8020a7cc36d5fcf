#pragma once

#include <array>
#include <string>
#include <vector>

// Test and demo control of the data-change subscription stand-in. Never included by the library.
namespace tqx_service {
namespace dpcda_control {

enum EnDpcdaCall {
  EN_DPCDA_INIT_GLOBAL_THREAD,
  EN_DPCDA_RELEASE_GLOBAL_THREAD,
  EN_DPCDA_CONSTRUCT,
  EN_DPCDA_DESTRUCT,
  EN_DPCDA_SUBSCRIBE,
  EN_DPCDA_UNSUBSCRIBE,
};

// One call that reached the stand-in, with its arguments. nClientId is 0 for the static calls;
// bFlag is initGlobalThread's argument; the three parts are those of subscribe and unsubscribe.
struct SDpcdaCall {
  EnDpcdaCall enCall;
  unsigned long nClientId;
  bool bFlag;
  std::string strFirst;
  std::string strSecond;
  std::string strThird;
};

using TPointName = std::array<std::string, 3>;

// The next nCount calls of initGlobalThread fail (they are journaled all the same).
void failNextInitGlobalThread(int nCount);

// Every call since the process started or since the last clearCallJournal, in arrival order.
std::vector<SDpcdaCall> getCallJournal();
void clearCallJournal();

// Journal entries of one kind only.
std::vector<SDpcdaCall> getCallsOf(EnDpcdaCall enCall);

// Holds the next subscribe call of any client: the call takes effect and is journaled, then waits
// inside subscribe, holding none of the stand-in's locks, until releaseHeldSubscribe. A test uses
// it to let other calls run at exactly that point of a subscription.
void holdNextSubscribe();

// Returns once the call armed by holdNextSubscribe waits.
void waitUntilSubscribeHeld();

// Lets the held call return; when none has arrived yet, the armed hold is dropped instead.
void releaseHeldSubscribe();

// Holds the next releaseGlobalThread that ends the thread: the count is 0 and the thread is told to
// stop, then the call waits, before it wakes and joins the thread, holding none of the stand-in's
// locks, until releaseHeldLastRelease. A test uses it to start the thread anew at exactly that
// point.
void holdNextLastRelease();

// Returns once the call armed by holdNextLastRelease waits.
void waitUntilLastReleaseHeld();

// Lets the held call go on; when none has arrived yet, the armed hold is dropped instead.
void releaseHeldLastRelease();

bool isGlobalThreadRunning();

// Number of clients that exist now.
size_t getLiveClientCount();

// The points that live clients have subscribed, ascending, one per client and point.
std::vector<TPointName> getSubscriptions();

}  // namespace dpcda_control
}  // namespace tqx_service
