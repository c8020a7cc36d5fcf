/*
 * Walks one alarm client through the life of a few alarms and prints its answers after each step,
 * so that the effect of a message can be read off the output. Small builders fill the protobuf
 * messages, the client applies them, and the show functions query it again by uuid or by the last
 * alarm seen. The steps depend on their order: later messages name uuids that earlier ones stored,
 * and stLastSeen carries the polling position from one step to the next.
 */
#include <chrono>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "DemoSteps.h"
#include "app_fbd/FbdAlarmCltApi.h"

namespace demo {

namespace {

using tqx_app::app_fbd::CFbdAlarmCltApi;
using tqx_app::app_fbd::SFbdAlarmInfo;
using tqx_app::app_fbd::SFbdItlAlmInfo;

// Wall-clock time rather than a steady clock, because the value goes into messages as a time stamp
// counted from the epoch.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Type and priority are the same for every alarm built here, so two alarms with one key id tag
// also agree in alarm type, the pair by which a return record finds its alarms. nLogicState is
// cast without a range check.
tqx_idlfile::SAlmInfoToAlmClt makeAlarm(const std::string& strUuid, int nDomainId,
                                        const std::string& strKeyIdTag, int nLogicState,
                                        long long nTimeStampMs, const std::string& strContent) {
  tqx_idlfile::SAlmInfoToAlmClt objAlm;
  objAlm.set_uuid_base64(strUuid);
  objAlm.set_domain_id(nDomainId);
  objAlm.set_alm_type(2);
  objAlm.set_key_id_tag(strKeyIdTag);
  objAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nLogicState));
  objAlm.set_time_stamp(nTimeStampMs);
  objAlm.set_priority(1);
  objAlm.set_content(strContent);
  return objAlm;
}

// The raw uuids are stored as plain text in the given order; nothing here checks that such alarms
// exist, so the caller must have them added first if the link is to be found.
tqx_idlfile::SIntelliAlmInfo makeItlAlm(const std::string& strUuid, int nDomainId,
                                        std::initializer_list<const char*> lstRawUuids,
                                        const std::string& strContent) {
  tqx_idlfile::SIntelliAlmInfo objItlAlm;
  objItlAlm.set_uuid_base64(strUuid);
  objItlAlm.set_domain_id(nDomainId);
  for (const char* szRaw : lstRawUuids) objItlAlm.add_raw_alm_uuid(szRaw);
  objItlAlm.set_content(strContent);
  objItlAlm.set_disposal_plan("检查现场设备");
  return objItlAlm;
}

const char* yesNo(bool bValue) { return bValue ? "yes" : "no"; }

// Content and style are read from the handle, whereas returned, confirmed and deleted are asked of
// the client. A handle fetched earlier can therefore be passed again after a change.
void showAlarm(CFbdAlarmCltApi& rClient, const SFbdAlarmInfo& stAlarm) {
  std::cout << "  " << stAlarm.getUuidBase64() << " domain " << stAlarm.getDomainId() << " \""
            << stAlarm.getContent() << "\" style " << stAlarm.getAlarmStyle() << ", returned "
            << yesNo(rClient.isAlarmReturned(stAlarm)) << ", confirmed "
            << yesNo(rClient.isAlarmConfirmed(stAlarm)) << ", deleted "
            << yesNo(rClient.isAlarmDeleted(stAlarm));
  SFbdItlAlmInfo stItlAlm;
  // Zero means that an intelligent alarm listing this raw alarm was found; otherwise the line just
  // ends without the suffix.
  if (rClient.getItlAlmByRawAlm(stAlarm, stItlAlm) == 0) {
    std::cout << ", part of " << stItlAlm.getUuidBase64();
  }
  std::cout << "\n";
}

// Prints the alarms that arrived after stLastSeen and moves stLastSeen to the newest one, as a
// diagram module polling the client would.
void showNewAlarms(CFbdAlarmCltApi& rClient, SFbdAlarmInfo& stLastSeen) {
  // stLastSeen is both input and output: a default-constructed handle starts the polling, and each
  // later call continues from the handle the previous one stored.
  std::vector<SFbdAlarmInfo> vecAlarms;
  SFbdAlarmInfo stNewest;
  rClient.getAlarmsAfter(stLastSeen, vecAlarms, stNewest);
  std::cout << " getAlarmsAfter: " << vecAlarms.size() << " new, newest "
            << (stNewest.isValid() ? stNewest.getUuidBase64() : std::string("none")) << "\n";
  for (const SFbdAlarmInfo& stAlarm : vecAlarms) showAlarm(rClient, stAlarm);
  stLastSeen = stNewest;
}

void showAlarmByUuid(CFbdAlarmCltApi& rClient, const std::string& strUuid) {
  SFbdAlarmInfo stAlarm;
  if (rClient.getAlarmByUuid(strUuid, stAlarm) != 0) {
    std::cout << " getAlarmByUuid(" << strUuid << "): not stored\n";
    return;
  }
  showAlarm(rClient, stAlarm);
}

// The broken and deleted queries run even when the lookup returned non-zero, so the line also
// shows how the client answers for the handle of a failed lookup. Only content and raw uuids
// depend on success.
void showItlAlm(CFbdAlarmCltApi& rClient, const std::string& strUuid) {
  SFbdItlAlmInfo stItlAlm;
  const int nResult = rClient.getItlAlmByUuid(strUuid, stItlAlm);
  std::cout << " getItlAlmByUuid(" << strUuid << ") = " << nResult;
  if (nResult == 0) {
    std::cout << " \"" << stItlAlm.getContent() << "\", raw alarms";
    for (const std::string* pRaw : stItlAlm.getRawAlmUuid()) std::cout << " " << *pRaw;
  }
  std::cout << ", broken " << yesNo(rClient.isItlAlmBroken(stItlAlm)) << ", deleted "
            << yesNo(rClient.isItlAlmDeleted(stItlAlm)) << "\n";
}

// Fits any message with a repeated uuid_base64 field. TMsg appears only as the return type, so it
// cannot be deduced and callers must name it.
template <class TMsg>
TMsg uuidMsg(std::initializer_list<const char*> lstUuids) {
  TMsg objMsg;
  for (const char* szUuid : lstUuids) objMsg.add_uuid_base64(szUuid);
  return objMsg;
}

}  // namespace

// False means only that no client instance was obtained; the client's later answers are printed,
// not checked.
bool runAlarmCltDemo() {
  std::cout << "== alarm client ==\n";
  boost::shared_ptr<CFbdAlarmCltApi> ptrClient = tqx_app::app_fbd::getFbdAlarmCltApi();
  if (!ptrClient) {
    std::cout << "getFbdAlarmCltApi() gave no instance\n";
    return false;
  }
  // A plain reference without ownership: ptrClient has to stay in scope for as long as rClient is
  // used.
  CFbdAlarmCltApi& rClient = *ptrClient;
  std::cout << "holders: " << tqx_app::app_fbd::getFbdAlarmCltApiUseCount() << "\n";
  // Taken once the client exists; subtracting 60, 30 and 10 seconds from it makes the synchronised
  // alarms older than the client.
  const long long nStartMs = nowMs();
  SFbdAlarmInfo stLastSeen;

  std::cout << "full synchronisation of domains 1 and 2 (alarms older than the client)\n";
  tqx_idlfile::SAlmCltAddAlm objSync1;
  *objSync1.add_alm_info() =
      makeAlarm("d1-pump", 1, "st1.bay2.pump1.overload", 0, nStartMs - 60000, "1 号泵过载");
  *objSync1.add_alm_info() =
      makeAlarm("d1-valve", 1, "st1.bay2.valve3.position", 1, nStartMs - 30000, "3 号阀门位置异常");
  // One call per domain, and the domain argument matches the domain_id set in the records of its
  // message.
  rClient.setAlarmFullSync(1, objSync1);
  tqx_idlfile::SAlmCltAddAlm objSync2;
  *objSync2.add_alm_info() =
      makeAlarm("d2-breaker", 2, "st2.bay1.breaker1.trip", 0, nStartMs - 10000, "1 号断路器跳闸");
  rClient.setAlarmFullSync(2, objSync2);
  // Synchronised after the raw alarms, so d1-pump and d1-valve are already known when itl-pump
  // refers to them.
  tqx_idlfile::SIntelliAlmAdd objItlSync;
  *objItlSync.add_alm_info() = makeItlAlm("itl-pump", 1, {"d1-pump", "d1-valve"}, "泵站供水中断");
  rClient.setItlAlmFullSync(1, objItlSync);
  SFbdAlarmInfo stNewest;
  std::cout << " getLastAlarm = " << rClient.getLastAlarm(stNewest) << ": "
            << stNewest.getUuidBase64() << " (the synchronised alarms are historical)\n";
  showNewAlarms(rClient, stLastSeen);
  showAlarmByUuid(rClient, "d1-pump");
  showItlAlm(rClient, "itl-pump");

  // Logic state 2 makes the second record a return. It shares key id tag and alarm type 2 with
  // d1-pump-2 and with the synchronised d1-pump, which is why d1-pump is shown again although this
  // message does not name it.
  std::cout << "addition: a new overload, then its return record\n";
  tqx_idlfile::SAlmCltAddAlm objAdd;
  *objAdd.add_alm_info() =
      makeAlarm("d1-pump-2", 1, "st1.bay2.pump1.overload", 0, nowMs(), "1 号泵再次过载");
  *objAdd.add_alm_info() =
      makeAlarm("d1-pump-ret", 1, "st1.bay2.pump1.overload", 2, nowMs(), "1 号泵过载复归");
  rClient.addAlarm(objAdd);
  showNewAlarms(rClient, stLastSeen);
  showAlarmByUuid(rClient, "d1-pump");

  std::cout << "confirmation of d1-pump-2\n";
  tqx_idlfile::SAlmCltCfmAlm objCfm = uuidMsg<tqx_idlfile::SAlmCltCfmAlm>({"d1-pump-2"});
  // uuidMsg fills only the uuids; the time stamp and key id tag are added once each, to pair with
  // the single uuid at index 0.
  objCfm.add_time_stamp(nowMs());
  objCfm.add_key_id_tag("st1.bay2.pump1.overload");
  rClient.cfmAlarm(objCfm);
  showAlarmByUuid(rClient, "d1-pump-2");

  std::cout << "delete-marking of d2-breaker\n";
  tqx_idlfile::SAlmCltDelAlm objDel = uuidMsg<tqx_idlfile::SAlmCltDelAlm>({"d2-breaker"});
  rClient.delAlarm(objDel);
  showAlarmByUuid(rClient, "d2-breaker");

  std::cout << "release of d2-breaker (a handle kept from before stays readable)\n";
  SFbdAlarmInfo stKept;
  // Must come before the release, while the uuid can still be looked up; the handle is then the
  // only way this function reaches the alarm.
  rClient.getAlarmByUuid("d2-breaker", stKept);
  tqx_idlfile::SAlmCltReleaseAlm objRelease =
      uuidMsg<tqx_idlfile::SAlmCltReleaseAlm>({"d2-breaker"});
  rClient.releaseAlarm(objRelease);
  showAlarmByUuid(rClient, "d2-breaker");
  std::cout << "  kept handle: \"" << stKept.getContent() << "\", deleted "
            << yesNo(rClient.isAlarmDeleted(stKept)) << "\n";

  // Both raw alarms come from the addition step. Showing d1-pump-ret afterwards tests the reverse
  // path, from a raw alarm to the intelligent alarm that contains it.
  std::cout << "intelligent alarm added with its raw alarms\n";
  tqx_idlfile::SIntelliAlmAdd objItlAdd;
  *objItlAdd.add_alm_info() =
      makeItlAlm("itl-overload", 1, {"d1-pump-2", "d1-pump-ret"}, "1 号泵反复过载");
  rClient.addItlAlm(objItlAdd);
  showItlAlm(rClient, "itl-overload");
  showAlarmByUuid(rClient, "d1-pump-ret");

  // Each change hits a different intelligent alarm, so the broken and deleted answers can be told
  // apart in the two lines that follow.
  std::cout << "break of itl-pump, deletion of itl-overload\n";
  tqx_idlfile::SIntelliAlmBroken objBreak = uuidMsg<tqx_idlfile::SIntelliAlmBroken>({"itl-pump"});
  rClient.breakItlAlm(objBreak);
  tqx_idlfile::SIntelliAlmDel objItlDel = uuidMsg<tqx_idlfile::SIntelliAlmDel>({"itl-overload"});
  rClient.delItlAlm(objItlDel);
  showItlAlm(rClient, "itl-pump");
  showItlAlm(rClient, "itl-overload");

  std::cout << "release of itl-pump\n";
  tqx_idlfile::SIntelliAlmRelease objItlRelease =
      uuidMsg<tqx_idlfile::SIntelliAlmRelease>({"itl-pump"});
  rClient.releaseItlAlm(objItlRelease);
  showItlAlm(rClient, "itl-pump");
  // Shown last to tell whether the raw alarm is still stored, and still linked, once its
  // intelligent alarm has been released.
  showAlarmByUuid(rClient, "d1-pump");
  return true;
}

}  // namespace demo
