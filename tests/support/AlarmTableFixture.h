#pragma once

// A fresh alarm table, records stamped relative to its start time, and short ways to feed it
// messages and read back what it stores.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "alarm_client/AlarmDataMng.h"
#include "support/Builders.h"
#include "support/LogCapture.h"

namespace fbd_test {

// One alarm record as a test writes it.
struct SAlarmRecord {
  std::string strUuid;
  int nLogicState = 0;
  std::string strKeyIdTag = "station.bay.dev";
  int nAlmType = 1;
  int nDomainId = 1;
  // Relative to the table's start time: 1 is just after it (not historical in a full sync).
  long long nTimeOffsetMs = 1;
};

class CAlarmTableTest : public ::testing::Test {
 protected:
  using SFbdAlarmInfo = tqx_app::app_fbd::SFbdAlarmInfo;

  tqx_idlfile::SAlmCltAddAlm makeAddMsg(std::initializer_list<SAlarmRecord> lstRecords) const {
    tqx_idlfile::SAlmCltAddAlm stMsg;
    for (const SAlarmRecord& stRecord : lstRecords) {
      tqx_idlfile::SAlmInfoToAlmClt& rAlm = *stMsg.add_alm_info();
      rAlm.set_uuid_base64(stRecord.strUuid);
      rAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(stRecord.nLogicState));
      rAlm.set_key_id_tag(stRecord.strKeyIdTag);
      rAlm.set_alm_type(stRecord.nAlmType);
      rAlm.set_domain_id(stRecord.nDomainId);
      rAlm.set_time_stamp(m_objTable.getStartTimeMs() + stRecord.nTimeOffsetMs);
      rAlm.set_content("content of " + stRecord.strUuid);
    }
    return stMsg;
  }

  void add(std::initializer_list<SAlarmRecord> lstRecords) {
    tqx_idlfile::SAlmCltAddAlm stMsg = makeAddMsg(lstRecords);
    m_objTable.addAlarm(stMsg);
    EXPECT_EQ(stMsg.alm_info_size(), 0);
  }

  void fullSync(int nDomainId, std::initializer_list<SAlarmRecord> lstRecords) {
    tqx_idlfile::SAlmCltAddAlm stMsg = makeAddMsg(lstRecords);
    m_objTable.setAlarmFullSync(nDomainId, stMsg);
    EXPECT_EQ(stMsg.alm_info_size(), 0);
  }

  void confirm(const std::vector<std::string>& vecUuids) {
    auto stMsg = makeUuidMsg<tqx_idlfile::SAlmCltCfmAlm>(vecUuids);
    for (int i = 0; i < stMsg.uuid_base64_size(); ++i) {
      stMsg.add_time_stamp(0);
      stMsg.add_key_id_tag("");
    }
    m_objTable.cfmAlarm(stMsg);
  }

  void deleteMark(const std::vector<std::string>& vecUuids) {
    auto stMsg = makeUuidMsg<tqx_idlfile::SAlmCltDelAlm>(vecUuids);
    m_objTable.delAlarm(stMsg);
  }

  void release(const std::vector<std::string>& vecUuids) {
    auto stMsg = makeUuidMsg<tqx_idlfile::SAlmCltReleaseAlm>(vecUuids);
    m_objTable.releaseAlarm(stMsg);
  }

  // The stored alarm of strUuid, or a null handle.
  SFbdAlarmInfo stored(const std::string& strUuid) const {
    SFbdAlarmInfo stAlarm;
    m_objTable.getAlarmByUuid(strUuid, stAlarm);
    return stAlarm;
  }

  int stateOf(const std::string& strUuid) const {
    const SFbdAlarmInfo stAlarm = stored(strUuid);
    return stAlarm.isValid() ? stAlarm.ptrAlm->logic_state() : -100;
  }

  bool isStored(const std::string& strUuid) const { return stored(strUuid).isValid(); }

  bool isReturned(const std::string& strUuid) const {
    return m_objTable.isAlarmReturned(stored(strUuid));
  }

  // The uuids of a list of handles, joined by spaces.
  static std::string uuidsOf(const std::vector<SFbdAlarmInfo>& vecAlarms) {
    std::string strUuids;
    for (const SFbdAlarmInfo& stAlarm : vecAlarms) {
      if (!strUuids.empty()) strUuids += ' ';
      strUuids += stAlarm.getUuidBase64();
    }
    return strUuids;
  }

  // An ERROR record of the table with strText.
  static SExpectedRecord tableError(const std::string& strText) {
    return {log4cplus::ERROR_LOG_LEVEL, strText, "alarm_client/AlarmDataMng.cpp"};
  }

  CLogCapture m_objCapture;
  tqx_app::app_fbd::CAlarmDataMng m_objTable;
};

}  // namespace fbd_test
