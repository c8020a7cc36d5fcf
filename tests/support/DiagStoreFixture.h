#pragma once

// A diagnostic-data store over an empty real-time database, for a running application that has set
// its record. The records an application hands in come from support/Builders.h.

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "app_fbd/FbdDiagDataApi.h"
#include "rdb_api/RdbControl.h"
#include "support/Builders.h"
#include "support/LogCapture.h"
#include "support/RunningApp.h"

namespace fbd_test {

constexpr const char* kDiagAppName = "fbd_unit_app";

// The running application's record is set and its interface held for the whole test, as an
// application must; the store is new and its database empty. Log records are captured from the
// store's creation on.
class CDiagStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tqx_dbms::rdb_control::resetDatabase();
    ASSERT_TRUE(m_objApp.ready());
    m_ptrStore = tqx_app::app_fbd::getFbdDiagDataApi();
    ASSERT_TRUE(m_ptrStore);
  }

  // Inserts stGroupData under group record nGroupId and forgets the records it logged.
  void insertGroup(int nGroupId, const tqx_app::app_fbd::SFbdGroupData& stGroupData) {
    ASSERT_EQ(m_ptrStore->insertAllDataByGroup(groupInfo(nGroupId, "group"), stGroupData), 0);
    m_objCapture.clear();
  }

  CLogCapture m_objCapture;
  CRunningApp m_objApp{kDiagAppName};
  boost::shared_ptr<tqx_app::app_fbd::CFbdDiagDataApi> m_ptrStore;
};

}  // namespace fbd_test
