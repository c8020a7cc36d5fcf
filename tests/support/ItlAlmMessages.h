#pragma once

// Builders for intelligent-alarm messages and the raw-alarm handles that look them up.

#include <boost/make_shared.hpp>
#include <initializer_list>
#include <string>

#include "app_fbd/FbdAlarmInfo.h"
#include "idl_files/AlarmClient.pb.h"
#include "idl_files/IntelliAlarm.pb.h"

namespace fbd_test {

// One intelligent alarm; its content names the uuid, so readers can tell which message they got.
inline tqx_idlfile::SIntelliAlmInfo makeItlAlm(const std::string& strUuid, int nDomainId,
                                               std::initializer_list<std::string> lstRawUuids,
                                               int nLogicState = 0) {
  tqx_idlfile::SIntelliAlmInfo objItlAlm;
  objItlAlm.set_uuid_base64(strUuid);
  objItlAlm.set_domain_id(nDomainId);
  for (const std::string& strRaw : lstRawUuids) objItlAlm.add_raw_alm_uuid(strRaw);
  objItlAlm.set_logic_state(static_cast<tqx_idlfile::enIntelliAlmLogicState>(nLogicState));
  objItlAlm.set_content("itl " + strUuid);
  return objItlAlm;
}

inline tqx_idlfile::SIntelliAlmAdd makeItlAlmAdd(
    std::initializer_list<tqx_idlfile::SIntelliAlmInfo> lstRecords) {
  tqx_idlfile::SIntelliAlmAdd objMsg;
  for (const tqx_idlfile::SIntelliAlmInfo& objRecord : lstRecords)
    *objMsg.add_alm_info() = objRecord;
  return objMsg;
}

// A deletion, break or release message: all three carry just a list of uuids.
template <class TMsg>
TMsg makeUuidMsg(std::initializer_list<std::string> lstUuids) {
  TMsg objMsg;
  for (const std::string& strUuid : lstUuids) objMsg.add_uuid_base64(strUuid);
  return objMsg;
}

// A raw-alarm handle over a message of its own, with only the uuid set.
inline tqx_app::app_fbd::SFbdAlarmInfo makeRawAlarm(const std::string& strUuid) {
  boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt> ptrAlm =
      boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
  ptrAlm->set_uuid_base64(strUuid);
  return tqx_app::app_fbd::SFbdAlarmInfo(ptrAlm);
}

}  // namespace fbd_test
