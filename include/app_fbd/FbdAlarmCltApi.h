#pragma once

#include <google/protobuf/message.h>

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "app_fbd/FbdAlarmInfo.h"
#include "app_fbd/FbdExport.h"
#include "idl_files/AlarmClient.pb.h"
#include "idl_files/IntelliAlarm.pb.h"

namespace tqx_app {
namespace app_fbd {

// The alarm client: a local, queryable copy of the platform's alarm list and of its intelligent
// alarms. Feed it every alarm message received from the platform, as a rule a full
// synchronisation of each domain first, then the incremental messages; ask it about alarms and
// intelligent alarms. Intelligent alarms are never confirmed.
//
// Handles given out share the stored messages: they stay readable after the alarm has left the
// client, and show later changes of its logic state.
//
// Thread safety: every operation may be called from any thread. The alarm table and the
// intelligent-alarm table each have their own lock; queries take it shared, the operations that
// apply a message exclusive, and no operation holds both, so alarm and intelligent-alarm work on
// different threads runs independently. Nothing here catches an exception: an allocation or lock
// failure reaches the caller.
//
// The order of the operations and their signatures are the interface's binary layout: applications
// call them through this class's table of virtual functions.
class APP_FBD_EXPORT CFbdAlarmCltApi {
 public:
  virtual ~CFbdAlarmCltApi() = default;

  // 0 and stLastAlarm sharing the newest alarm; 1, a null stLastAlarm and an INFO record when
  // there is none.
  virtual int getLastAlarm(SFbdAlarmInfo& stLastAlarm) = 0;

  // Always 0. Fills vecAlarms (cleared first) with the alarms that arrived after stLastSeen, in
  // arrival order and without the historical ones of a full synchronisation; from the first alarm
  // when stLastSeen is null or no longer stored. stLastAlarm gets the newest alarm (null when there
  // is none): pass it as stLastSeen next time to receive each alarm once.
  virtual int getAlarmsAfter(const SFbdAlarmInfo& stLastSeen, std::vector<SFbdAlarmInfo>& vecAlarms,
                             SFbdAlarmInfo& stLastAlarm) = 0;

  // 0 and stAlarm sharing the alarm of that uuid; 1 and a null stAlarm when it is not stored.
  virtual int getAlarmByUuid(const std::string& strUuid, SFbdAlarmInfo& stAlarm) = 0;

  // Whether the stored alarm of the handle's uuid has been marked returned; false for a null handle
  // or an alarm the client does not hold.
  virtual bool isAlarmReturned(const SFbdAlarmInfo& stAlarm) = 0;

  // Whether the handle's own message is in a confirmed state (1, 3, 21, 23); false for a null
  // handle. An unexpected state gives false and an ERROR record.
  virtual bool isAlarmConfirmed(const SFbdAlarmInfo& stAlarm) = 0;

  // Whether the stored alarm of the handle's uuid is deleted (4, 20 to 23); true for a null handle
  // or an alarm the client does not hold. An unexpected state gives false and an ERROR record.
  virtual bool isAlarmDeleted(const SFbdAlarmInfo& stAlarm) = 0;

  // 0 and stItlAlm sharing the intelligent alarm that stRawAlm's uuid belongs to; 1 and a null
  // stItlAlm when it belongs to none, or when stRawAlm is null (then with an ERROR record).
  virtual int getItlAlmByRawAlm(const SFbdAlarmInfo& stRawAlm, SFbdItlAlmInfo& stItlAlm) = 0;

  // 0 and stItlAlm sharing the intelligent alarm of that uuid; 1 and a null stItlAlm when it is not
  // stored.
  virtual int getItlAlmByUuid(const std::string& strItlAlmUuid, SFbdItlAlmInfo& stItlAlm) = 0;

  // Whether the stored intelligent alarm of the handle's uuid is broken, or deleted. A null handle,
  // or an intelligent alarm the client does not hold (or has released), counts as both.
  virtual bool isItlAlmBroken(const SFbdItlAlmInfo& stItlAlm) = 0;
  virtual bool isItlAlmDeleted(const SFbdItlAlmInfo& stItlAlm) = 0;

  // Replaces the alarms of domain nDomainId by those of objMsg. Takes the records over and leaves
  // objMsg's alm_info empty. Problems are reported in the log only.
  virtual void setAlarmFullSync(int nDomainId, tqx_idlfile::SAlmCltAddAlm& objMsg) = 0;

  // Appends the new alarms of objMsg and marks returned alarms. Takes the records over and leaves
  // objMsg's alm_info empty. A known uuid is refused and logged; the stored alarm stays.
  virtual void addAlarm(tqx_idlfile::SAlmCltAddAlm& objMsg) = 0;

  // Confirm, delete-mark or remove the alarms of the listed uuids; objMsg is only read. Unknown
  // uuids are logged by the first two and skipped silently by releaseAlarm.
  virtual void cfmAlarm(tqx_idlfile::SAlmCltCfmAlm& objMsg) = 0;
  virtual void delAlarm(tqx_idlfile::SAlmCltDelAlm& objMsg) = 0;
  virtual void releaseAlarm(tqx_idlfile::SAlmCltReleaseAlm& objMsg) = 0;

  // For the alarm messages the client has no use for: does nothing, reads nothing. Any message
  // class can be passed, since every one is a google::protobuf::Message.
  virtual void ignoreAlarmMsg(const google::protobuf::Message& objMsg) = 0;

  // Replaces the intelligent alarms of domain nDomainId by those of objMsg. Takes the records over
  // and leaves objMsg's alm_info empty. Logs records of another domain (stored under their own) and
  // raw-alarm uuids that are already linked.
  virtual void setItlAlmFullSync(int nDomainId, tqx_idlfile::SIntelliAlmAdd& objMsg) = 0;

  // Links the raw alarms of objMsg's intelligent alarms. Takes the records over and leaves objMsg's
  // alm_info empty. A raw-alarm uuid that is already linked is logged and keeps its link.
  virtual void addItlAlm(tqx_idlfile::SIntelliAlmAdd& objMsg) = 0;

  // Mark the intelligent alarms of the listed uuids deleted, or broken; unknown uuids are logged.
  virtual void delItlAlm(tqx_idlfile::SIntelliAlmDel& objMsg) = 0;
  virtual void breakItlAlm(tqx_idlfile::SIntelliAlmBroken& objMsg) = 0;

  // Removes the intelligent alarms of the listed uuids; unknown uuids are skipped silently.
  virtual void releaseItlAlm(tqx_idlfile::SIntelliAlmRelease& objMsg) = 0;
};

// The process-wide alarm client: the live instance, or a new, empty one. The instance lives as
// long as somebody holds it; keep one pointer for as long as the alarm client is used, or its
// tables are lost. Empty only when a new instance fails to start.
APP_FBD_EXPORT boost::shared_ptr<CFbdAlarmCltApi> getFbdAlarmCltApi();

// The number of holders of the live alarm client, 0 when there is none.
APP_FBD_EXPORT long getFbdAlarmCltApiUseCount();

}  // namespace app_fbd
}  // namespace tqx_app
