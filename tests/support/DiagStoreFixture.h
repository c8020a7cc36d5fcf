#pragma once

// A diagnostic-data store over an empty real-time database, for a running application that has set
// its record. The records an application hands in come from support/Builders.h.

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "app_fbd/FbdDiagDataApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "rdb_api/RdbControl.h"
#include "support/Builders.h"
#include "support/LogCapture.h"

namespace fbd_test {

constexpr const char* kDiagAppName = "fbd_unit_app";

// The running application's record is set and its interface held for the whole test, as an
// application must; the store is new and its database empty. Log records are captured from the
// store's creation on.
class CDiagStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tqx_dbms::rdb_control::resetDatabase();
    m_ptrSysInfo = tqx_app::app_fbd::getFbdSysInfoApi();
    ASSERT_TRUE(m_ptrSysInfo);
    tqx_public::SRunAppInfo stRunAppInfo;
    stRunAppInfo.strAppName = kDiagAppName;
    m_ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
    m_ptrStore = tqx_app::app_fbd::getFbdDiagDataApi();
    ASSERT_TRUE(m_ptrStore);
  }

  // Inserts stGroupData under group record nGroupId and forgets the records it logged.
  void insertGroup(int nGroupId, const tqx_app::app_fbd::SFbdGroupData& stGroupData) {
    ASSERT_EQ(m_ptrStore->insertAllDataByGroup(groupInfo(nGroupId, "group"), stGroupData), 0);
    m_objCapture.clear();
  }

  CLogCapture m_objCapture;
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> m_ptrSysInfo;
  boost::shared_ptr<tqx_app::app_fbd::CFbdDiagDataApi> m_ptrStore;
};

}  // namespace fbd_test
