#pragma once

// The handles through which the alarm client hands out its alarms and intelligent alarms.
//
// A handle holds one shared pointer to the very message that the alarm client stores: it costs no
// copy, keeps the message (and every reference its accessors returned) alive after the client has
// let the alarm go, and shows later changes of the alarm's logic state. An empty handle is invalid
// and answers every accessor with a fixed sentinel.
//
// Thread safety: no operation takes a lock of the alarm tables. Copies of one handle may be used on
// different threads at once; a single handle object must not be assigned while another thread uses
// it. The alarm client may change the logic state of a message that it handed out while handles
// read it; getAlarmStyle sees the state before or after such a change, never a mixture. No other
// field of a handed-out message ever changes.

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "app_fbd/FbdExport.h"
#include "idl_files/AlarmClient.pb.h"
#include "idl_files/IntelliAlarm.pb.h"

namespace tqx_app {
namespace app_fbd {

// How an alarm is shown, derived from its logic state.
enum EnFbdAlarmStyle {
  EN_FBD_ALARM_STYLE_ALARM = 0,    // logic states 0, 1, 20, 21
  EN_FBD_ALARM_STYLE_RETURN = 1,   // logic states 2, 3, 22, 23
  EN_FBD_ALARM_STYLE_CLOSED = 2,   // logic state 4
  EN_FBD_ALARM_STYLE_INVALID = 3,  // empty handle, or any other logic state
};

// A plain alarm. Text accessors of an empty handle return one shared empty string that lives as
// long as the library is loaded; integer accessors return -1.
struct APP_FBD_EXPORT SFbdAlarmInfo {
  SFbdAlarmInfo();
  // Takes ptrAlmIn over; an empty pointer makes an invalid handle. Not explicit: applications pass
  // a message pointer where a handle is expected.
  SFbdAlarmInfo(boost::shared_ptr<const tqx_idlfile::SAlmInfoToAlmClt> ptrAlmIn);
  SFbdAlarmInfo(const SFbdAlarmInfo& stOther);
  SFbdAlarmInfo& operator=(const SFbdAlarmInfo& stOther);
  // Take the message over; stOther is left empty.
  SFbdAlarmInfo(SFbdAlarmInfo&& stOther) noexcept;
  SFbdAlarmInfo& operator=(SFbdAlarmInfo&& stOther) noexcept;
  ~SFbdAlarmInfo();

  // True when the handle holds a message.
  bool isValid() const;
  // True when both hold the same message (two empty handles included), else when their uuids are
  // equal: an empty handle equals a handle over a message with an empty uuid.
  bool operator==(const SFbdAlarmInfo& stOther) const;
  bool operator!=(const SFbdAlarmInfo& stOther) const;

  int getAlmType() const;
  int getAlmStatus() const;
  // Milliseconds since 1970-01-01 UTC.
  long long getTimeStamp() const;
  int getDomainId() const;
  int getLocationId() const;
  // The style of the current logic state. EN_FBD_ALARM_STYLE_INVALID for an empty handle (no log)
  // and, with an ERROR record, for a logic state outside 0 to 4 and 20 to 23.
  EnFbdAlarmStyle getAlarmStyle() const;
  int getAppId() const;
  int getPriority() const;
  // True when if_water_alm is not 0.
  bool isWaterAlm() const;
  const std::string& getUuidBase64() const;
  const std::string& getContent() const;
  int getSubSystem() const;
  int getDevType() const;
  int getRegionId() const;
  const std::string& getDevGroupTag() const;
  const std::string& getKeyIdTag() const;
  const std::string& getGraphName() const;

  boost::shared_ptr<const tqx_idlfile::SAlmInfoToAlmClt> ptrAlm;  // empty: invalid handle
};

// An intelligent alarm, made up of raw alarms. Same sentinels as SFbdAlarmInfo.
struct APP_FBD_EXPORT SFbdItlAlmInfo {
  SFbdItlAlmInfo();
  SFbdItlAlmInfo(const SFbdItlAlmInfo& stOther);
  SFbdItlAlmInfo& operator=(const SFbdItlAlmInfo& stOther);
  // Take the message over; stOther is left empty.
  SFbdItlAlmInfo(SFbdItlAlmInfo&& stOther) noexcept;
  SFbdItlAlmInfo& operator=(SFbdItlAlmInfo&& stOther) noexcept;
  ~SFbdItlAlmInfo();

  // True when the handle holds a message.
  bool isValid() const;
  // Same message, else equal uuids (see SFbdAlarmInfo::operator==).
  bool operator==(const SFbdItlAlmInfo& stOther) const;
  bool operator!=(const SFbdItlAlmInfo& stOther) const;

  int getDomainId() const;
  int getPriority() const;
  // Milliseconds since 1970-01-01 UTC.
  long long getTimeStamp() const;
  const std::string& getUuidBase64() const;
  const std::string& getContent() const;
  const std::string& getDisposalPlan() const;
  // The addresses of the message's raw-alarm uuids, in the message's order; empty for an empty
  // handle. They stay valid while anybody holds the message.
  std::vector<const std::string*> getRawAlmUuid() const;

  boost::shared_ptr<const tqx_idlfile::SIntelliAlmInfo> ptrItlAlm;  // empty: invalid handle
};

}  // namespace app_fbd
}  // namespace tqx_app
