#pragma once

// What the service objects report to, and take orders from, the control side of the stand-in.

#include <string>

#include "alarm_server_api/AlmApiControl.h"

namespace tqx_service {
namespace almapi_control_state {

// A new serial for a service object.
long nextObjectId();

// Appends one call to the journal.
void recordCall(long nObjectId, std::string strCall);

// Takes one pending resumeThread failure, if there is one.
bool takeResumeFailure();

// The forced answer of addAlarm: true when one is set, with it in bAnswer.
bool getForcedAddAlarmAnswer(bool& bAnswer);

// Appends one delivered alarm to the sink and wakes its waiters.
void deliverAlarm(almapi_control::SDeliveredAlarm&& stDelivered);

// Returns once deliveries of service object nObjectId are not held (at once when they are not).
void waitWhileDeliveriesHeld(long nObjectId);

// Notes that the delivery thread of service object nObjectId has been told to stop.
void noteStopRequested(long nObjectId);

}  // namespace almapi_control_state
}  // namespace tqx_service
