#pragma once

#include <string>

namespace tqx_service {

// A client of the platform's data-change subscription service. A point is named by three parts;
// subscribing the same three parts again keeps the one subscription, and unsubscribing ends it.
// The library's global thread must run (initGlobalThread) while clients subscribe.
//
// Thread safety: subscribe and unsubscribe may be called from any number of threads at once, on one
// client or on several.
class CDpcdaForApp {
 public:
  // Starts the library's global thread, or counts one more user of the running thread. With
  // bWaitUntilRunning the call returns only once the thread runs. Returns false when the thread
  // cannot be started; the caller then must not create clients.
  static bool initGlobalThread(bool bWaitUntilRunning);

  // Counts one user of the global thread less; the last one stops and joins the thread. Returns
  // false when the thread was not started.
  static bool releaseGlobalThread();

  CDpcdaForApp();
  virtual ~CDpcdaForApp();  // ends every subscription of this client
  CDpcdaForApp(const CDpcdaForApp&) = delete;
  CDpcdaForApp& operator=(const CDpcdaForApp&) = delete;

  // Subscribes the point (strFirst, strSecond, strThird); a point already subscribed stays so.
  void subscribe(const std::string& strFirst, const std::string& strSecond,
                 const std::string& strThird);

  // Ends the subscription of the point; a point not subscribed by this client is ignored.
  void unsubscribe(const std::string& strFirst, const std::string& strSecond,
                   const std::string& strThird);

 private:
  const unsigned long m_nClientId;
};

}  // namespace tqx_service
