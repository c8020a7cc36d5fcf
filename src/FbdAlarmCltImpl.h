#pragma once

#include <string>
#include <vector>

#include "alarm_client/AlarmDataMng.h"
#include "alarm_client/ItlAlmDataMng.h"
#include "app_fbd/FbdAlarmCltApi.h"

namespace tqx_app {
namespace app_fbd {

// The alarm client: the alarm table and the intelligent-alarm table, side by side. Each operation
// passes its arguments unchanged to the table operation of the same name and returns its result;
// the facade itself checks, logs, locks and catches nothing.
//
// Locking: each operation runs under the lock of the one table it forwards to (shared for the
// queries, exclusive for the messages, none for ignoreAlarmMsg) and never holds both, so there is
// no lock order between the tables. The start-up step takes no table lock.
class CFbdAlarmCltImpl : public CFbdAlarmCltApi {
 public:
  CFbdAlarmCltImpl() = default;
  // The intelligent-alarm table goes first, then the alarm table. Messages that handles still
  // share outlive the instance.
  ~CFbdAlarmCltImpl() override = default;

  // The factory's start-up step: 0 when both tables are ready, else 1 (the failing table logs).
  // The intelligent-alarm table is not checked when the alarm table fails.
  int initialize();

  int getLastAlarm(SFbdAlarmInfo& stLastAlarm) override;
  int getAlarmsAfter(const SFbdAlarmInfo& stLastSeen, std::vector<SFbdAlarmInfo>& vecAlarms,
                     SFbdAlarmInfo& stLastAlarm) override;
  int getAlarmByUuid(const std::string& strUuid, SFbdAlarmInfo& stAlarm) override;
  bool isAlarmReturned(const SFbdAlarmInfo& stAlarm) override;
  bool isAlarmConfirmed(const SFbdAlarmInfo& stAlarm) override;
  bool isAlarmDeleted(const SFbdAlarmInfo& stAlarm) override;
  int getItlAlmByRawAlm(const SFbdAlarmInfo& stRawAlm, SFbdItlAlmInfo& stItlAlm) override;
  int getItlAlmByUuid(const std::string& strItlAlmUuid, SFbdItlAlmInfo& stItlAlm) override;
  bool isItlAlmBroken(const SFbdItlAlmInfo& stItlAlm) override;
  bool isItlAlmDeleted(const SFbdItlAlmInfo& stItlAlm) override;
  void setAlarmFullSync(int nDomainId, tqx_idlfile::SAlmCltAddAlm& objMsg) override;
  void addAlarm(tqx_idlfile::SAlmCltAddAlm& objMsg) override;
  void cfmAlarm(tqx_idlfile::SAlmCltCfmAlm& objMsg) override;
  void delAlarm(tqx_idlfile::SAlmCltDelAlm& objMsg) override;
  void releaseAlarm(tqx_idlfile::SAlmCltReleaseAlm& objMsg) override;
  void ignoreAlarmMsg(const google::protobuf::Message& objMsg) override;
  void setItlAlmFullSync(int nDomainId, tqx_idlfile::SIntelliAlmAdd& objMsg) override;
  void addItlAlm(tqx_idlfile::SIntelliAlmAdd& objMsg) override;
  void delItlAlm(tqx_idlfile::SIntelliAlmDel& objMsg) override;
  void breakItlAlm(tqx_idlfile::SIntelliAlmBroken& objMsg) override;
  void releaseItlAlm(tqx_idlfile::SIntelliAlmRelease& objMsg) override;

 private:
  CAlarmDataMng m_objAlarmDataMng;    // locked by its own mutex
  CItlAlmDataMng m_objItlAlmDataMng;  // locked by its own mutex
};

}  // namespace app_fbd
}  // namespace tqx_app
