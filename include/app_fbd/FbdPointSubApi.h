#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "app_fbd/FbdExport.h"

namespace tqx_app {
namespace app_fbd {

// Subscription of real-time points and the cache of the values that the application stores for
// them.
//
// A point is subscribed by its three name parts; the cache keeps it under the key
// first + "." + second + "." + third, which is the key that the get and store operations take.
// No part is tested or escaped, so ("a.b", "c", "d") and ("a", "b.c", "d") share the key "a.b.c.d".
// Values reach the cache only through setPntValAndSta and batchSetPntValAndSta; a point that was
// not stored for more than 5500 ms reads 0.0 with status 4 after the next checkPntTimeout.
//
// The start-up opens the platform's data-processing service under the running application's name:
// hold the system-information interface with its record set before getFbdPointSubApi is first
// called, or the service is opened under an empty name.
//
// Thread safety: every operation may be called from any number of threads at once. The cache has
// one lock, held for the whole of each cache operation. The subscribe and unsubscribe calls of one
// key take effect one after the other, each together with its platform call, so that whatever the
// interleaving a point the cache holds is subscribed at the platform; a subscribe call waiting at
// the platform holds up no other cache operation.
class APP_FBD_EXPORT CFbdPointSubApi {
 public:
  virtual ~CFbdPointSubApi() {}

  // Subscribes the point at the platform, on every call, and counts one more subscription of its
  // cache key; the first creates the entry with value 0.0 and status 4.
  virtual void subscribePnt(const std::string& strFirstPart, const std::string& strSecondPart,
                            const std::string& strThirdPart) = 0;

  // Counts one subscription of the key less; the last one unsubscribes these three parts at the
  // platform and removes the entry with its value. A key not in the cache is ignored.
  virtual void unsubscribePnt(const std::string& strFirstPart, const std::string& strSecondPart,
                              const std::string& strThirdPart) = 0;

  // Copies the cached value and status of strKey to dValue and nStatus and returns 0; returns 1
  // and leaves both as they were when the key is not cached. Staleness is not tested here.
  virtual int getPntValAndSta(const std::string& strKey, double& dValue, int& nStatus) = 0;

  // Passes (bFlag, nNumber) on to the platform's data-processing service and returns its result
  // unchanged.
  virtual int invokeDataProc(bool bFlag, int nNumber) = 0;

  // Stores value, status and the time of now for a cached key. A key not in the cache is skipped
  // and no entry is created. Returns 0 in both cases.
  virtual int setPntValAndSta(const std::string& strKey, double dValue, int nStatus) = 0;

  // Stores vecValues[i] and vecStatuses[i] for every cached vecKeys[i], all with one time; keys not
  // in the cache are skipped, and of a key given twice the later element stays. Returns 0; returns
  // 1 and stores nothing when the three sizes differ, with an ERROR record of the three counts.
  virtual int batchSetPntValAndSta(const std::vector<std::string>& vecKeys,
                                   const std::vector<double>& vecValues,
                                   const std::vector<int>& vecStatuses) = 0;

  // Marks every entry stored more than 5500 ms ago (or never stored, once the clock has passed
  // 5500 ms) as stale: value 0.0, status 4. The time of the entry stays, so it is marked again at
  // every sweep until it is stored anew.
  virtual void checkPntTimeout() = 0;
};

// The process-wide point-subscription interface: the live instance, or a new one with an empty
// cache, or an empty pointer when the start-up fails (logged as an ERROR, except when no
// system-information interface can be had).
APP_FBD_EXPORT boost::shared_ptr<CFbdPointSubApi> getFbdPointSubApi();

// The number of current holders of the point-subscription interface, 0 when none exists.
APP_FBD_EXPORT long getFbdPointSubApiUseCount();

// The parts of a point's long key "p1.p2.p3.p4...pn" (n >= 5). strKeyIdTag is the cache key of
// the point subscribed with strThirdPart, strMiddlePart and strLastPart.
struct APP_FBD_EXPORT SLongKeyIdTagInfo {
  std::string strLongKeyIdTag;  // the whole long key
  std::string strKeyIdTag;      // strThirdPart + "." + strMiddlePart + "." + strLastPart
  std::string strFirstPart;     // part 1
  std::string strSecondPart;    // part 2
  std::string strThirdPart;     // part 3
  std::string strMiddlePart;    // parts 4 to n - 1, joined with "."
  std::string strLastPart;      // part n
};

// Splits strLongKeyIdTag at every "." (empty parts kept, so the parts joined with "." give the key
// back) and fills all seven fields of stKeyInfo; returns 0. Returns 1, leaves stKeyInfo as it was
// and logs an ERROR when the key has fewer than five parts. Holds no state: any thread may call it.
APP_FBD_EXPORT int splitLongKeyIdTag(const std::string& strLongKeyIdTag,
                                     SLongKeyIdTagInfo& stKeyInfo);

}  // namespace app_fbd
}  // namespace tqx_app
