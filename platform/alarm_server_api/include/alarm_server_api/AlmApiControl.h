#pragma once

// Test and demo control of the alarm-service stand-in. Never included by the library.

#include <cstddef>
#include <string>
#include <vector>

#include "idl_files/AppAlarm.pb.h"

namespace tqx_service {
namespace almapi_control {

// One call of a service object, in the order the calls happened.
struct SAlmApiCall {
  long nObjectId;       // serial of the service object, counted from 1 in order of construction
  std::string strCall;  // "CAlmApiForApp(7, 42)", "resumeThread() = true",
                        // "suspendThread(true) = false", "~CAlmApiForApp()"
};

// One alarm as the delivery thread handed it on.
struct SDeliveredAlarm {
  long nObjectId;  // the service object that delivered it
  int nDomainId;   // that object's constructor arguments
  int nAppId;
  tqx_idlfile::SAppAddAlm stAppAddAlm;  // the copy that addAlarm queued
};

// The next nCount calls of resumeThread fail: no thread, answer false.
void failNextResumeThread(int nCount);

// From now on addAlarm answers bAnswer whatever its thread does: true queues the alarm (it waits
// for the next resumeThread if no thread runs), false queues nothing.
void forceAddAlarmAnswer(bool bAnswer);
// addAlarm answers again by whether the delivery thread runs.
void stopForcingAddAlarmAnswer();

// The journal of constructions, resumes, suspends and destructions since the last clearJournal.
std::vector<SAlmApiCall> getJournal();
void clearJournal();

// Every alarm delivered since the last clearDeliveredAlarms, in order of delivery.
std::vector<SDeliveredAlarm> getDeliveredAlarms();
void clearDeliveredAlarms();

// Blocks until at least nCount alarms have been delivered since the last clearDeliveredAlarms, or
// nTimeoutMs has passed; returns whether they were.
bool waitForDeliveredAlarms(std::size_t nCount, int nTimeoutMs);

// From now on the delivery thread of service object nObjectId hands on no alarm until
// releaseHeldDeliveries(): what it takes from its queue waits, and a suspendThread(true) on it (or
// its destructor) waits with it. Holds one object at a time; a later call moves the hold.
void holdDeliveriesOf(long nObjectId);
// Lets a held delivery thread go on.
void releaseHeldDeliveries();

// Blocks until the delivery thread of service object nObjectId has been told to stop, by
// suspendThread or by the destructor, or nTimeoutMs has passed; returns whether it was.
bool waitForStopRequested(long nObjectId, int nTimeoutMs);

// Back to the state at process start, the serial of service objects aside.
void resetAlmApiControl();

}  // namespace almapi_control
}  // namespace tqx_service
