#pragma once

// Builders of what an application hands the library: diagnostic keys and records, values, alarm
// and intelligent-alarm messages, and alarm handles over messages of their own. Shared by the
// tests, the fuzz targets and the benchmarks, so nothing here needs GoogleTest.

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <initializer_list>
#include <string>
#include <vector>

#include "app_fbd/FbdAlarmInfo.h"
#include "app_fbd/FbdDiagDataStruct.h"
#include "idl_files/AlarmClient.pb.h"
#include "idl_files/IntelliAlarm.pb.h"

namespace fbd_test {

// ---- diagnostic keys and records ----

inline tqx_app::app_fbd::SFbdModKey modKey(const std::string& strDiagram,
                                           const std::string& strInstance) {
  tqx_app::app_fbd::SFbdModKey stKey;
  stKey.strDiagramName = strDiagram;
  stKey.strInstanceName = strInstance;
  return stKey;
}

inline tqx_app::app_fbd::SFbdModOutputKey outputKey(const std::string& strDiagram,
                                                    const std::string& strInstance, int nPort) {
  tqx_app::app_fbd::SFbdModOutputKey stKey;
  stKey.nOutPortIndex = nPort;
  stKey.stModKey = modKey(strDiagram, strInstance);
  return stKey;
}

inline tqx_app::app_fbd::SFbdModInputKey inputKey(const std::string& strDiagram,
                                                  const std::string& strInstance, int nPort) {
  tqx_app::app_fbd::SFbdModInputKey stKey;
  stKey.nInPortIndex = nPort;
  stKey.stModKey = modKey(strDiagram, strInstance);
  return stKey;
}

inline tqx_app::app_fbd::SFbdModPropKey propKey(const std::string& strDiagram,
                                                const std::string& strInstance,
                                                const std::string& strName) {
  tqx_app::app_fbd::SFbdModPropKey stKey;
  stKey.strPropName = strName;
  stKey.stModKey = modKey(strDiagram, strInstance);
  return stKey;
}

inline boost::shared_ptr<tqx_app::app_fbd::SFbdModInfo> modInfo(int nGroupId,
                                                                const std::string& strDiagram,
                                                                const std::string& strInstance) {
  auto ptrInfo = boost::make_shared<tqx_app::app_fbd::SFbdModInfo>();
  ptrInfo->nGroupId = nGroupId;
  ptrInfo->stModKey = modKey(strDiagram, strInstance);
  return ptrInfo;
}

// An input wired to output stSource.
inline boost::shared_ptr<tqx_app::app_fbd::SFbdModInput> modInput(
    const tqx_app::app_fbd::SFbdModInputKey& stKey,
    const tqx_app::app_fbd::SFbdModOutputKey& stSource) {
  auto ptrInput = boost::make_shared<tqx_app::app_fbd::SFbdModInput>();
  ptrInput->stInputKey = stKey;
  ptrInput->stSrcOutputKey = stSource;
  return ptrInput;
}

inline boost::shared_ptr<tqx_app::app_fbd::SFbdModOutput> modOutput(
    const tqx_app::app_fbd::SFbdModOutputKey& stKey) {
  auto ptrOutput = boost::make_shared<tqx_app::app_fbd::SFbdModOutput>();
  ptrOutput->stOutputKey = stKey;
  return ptrOutput;
}

inline boost::shared_ptr<tqx_app::app_fbd::SFbdModProperty> modProperty(
    const tqx_app::app_fbd::SFbdModPropKey& stKey, const std::string& strValue) {
  auto ptrProperty = boost::make_shared<tqx_app::app_fbd::SFbdModProperty>();
  ptrProperty->stPropertyKey = stKey;
  ptrProperty->strValue = strValue;
  return ptrProperty;
}

// The name is cut to the fixed field, without a terminating zero when it fills it.
inline tqx_app::app_fbd::SFbdGroupInfo groupInfo(int nId, const std::string& strName) {
  tqx_app::app_fbd::SFbdGroupInfo stInfo;
  stInfo.Id = nId;
  strName.copy(stInfo.Name, sizeof stInfo.Name);
  return stInfo;
}

// ---- values ----

inline tqx_app::app_fbd::SFbdNumericValue numericValue(int nValid, double dValue) {
  tqx_app::app_fbd::SFbdNumericValue stValue;
  stValue.nValid = nValid;
  stValue.dValue = dValue;
  return stValue;
}

inline tqx_app::app_fbd::SFbdStringValue stringValue(int nValid, const std::string& strValue) {
  tqx_app::app_fbd::SFbdStringValue stValue;
  stValue.nValid = nValid;
  stValue.strValue = strValue;
  return stValue;
}

// ---- alarm handles and messages ----

// A handle over a message of its own with only the uuid set: the raw alarm of a lookup.
inline tqx_app::app_fbd::SFbdAlarmInfo makeRawAlarm(const std::string& strUuid) {
  auto ptrAlm = boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
  ptrAlm->set_uuid_base64(strUuid);
  return tqx_app::app_fbd::SFbdAlarmInfo(ptrAlm);
}

// A handle over a message of its own with only the time stamp set: an alarm of an alarm value.
inline tqx_app::app_fbd::SFbdAlarmInfo alarmAt(long long llTimeStamp) {
  auto ptrAlm = boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
  ptrAlm->set_time_stamp(llTimeStamp);
  return tqx_app::app_fbd::SFbdAlarmInfo(ptrAlm);
}

// An addition or full synchronisation carrying copies of the records, in order.
inline tqx_idlfile::SAlmCltAddAlm makeAlarmAdd(
    const std::vector<tqx_idlfile::SAlmInfoToAlmClt>& vecRecords) {
  tqx_idlfile::SAlmCltAddAlm stMsg;
  for (const tqx_idlfile::SAlmInfoToAlmClt& stRecord : vecRecords) *stMsg.add_alm_info() = stRecord;
  return stMsg;
}

// One intelligent alarm; its content names the uuid, so readers can tell which message they got.
inline tqx_idlfile::SIntelliAlmInfo makeItlAlm(const std::string& strUuid, int nDomainId,
                                               std::initializer_list<std::string> lstRawUuids,
                                               int nLogicState = 0) {
  tqx_idlfile::SIntelliAlmInfo stItlAlm;
  stItlAlm.set_uuid_base64(strUuid);
  stItlAlm.set_domain_id(nDomainId);
  for (const std::string& strRaw : lstRawUuids) stItlAlm.add_raw_alm_uuid(strRaw);
  stItlAlm.set_logic_state(static_cast<tqx_idlfile::enIntelliAlmLogicState>(nLogicState));
  stItlAlm.set_content("itl " + strUuid);
  return stItlAlm;
}

// An intelligent-alarm addition or full synchronisation carrying copies of the records, in order.
inline tqx_idlfile::SIntelliAlmAdd makeItlAlmAdd(
    const std::vector<tqx_idlfile::SIntelliAlmInfo>& vecRecords) {
  tqx_idlfile::SIntelliAlmAdd stMsg;
  for (const tqx_idlfile::SIntelliAlmInfo& stRecord : vecRecords) *stMsg.add_alm_info() = stRecord;
  return stMsg;
}

// A confirmation, deletion, release or break message with just its list of uuids.
template <class TMsg>
TMsg makeUuidMsg(const std::vector<std::string>& vecUuids) {
  TMsg stMsg;
  for (const std::string& strUuid : vecUuids) stMsg.add_uuid_base64(strUuid);
  return stMsg;
}

}  // namespace fbd_test
