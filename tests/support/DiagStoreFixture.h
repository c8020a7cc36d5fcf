#pragma once

// A diagnostic-data store over an empty real-time database, for a running application that has set
// its record, and builders for the records that an application hands in.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>

#include "app_fbd/FbdDiagDataApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "rdb_api/RdbControl.h"
#include "support/LogCapture.h"

namespace fbd_test {

constexpr const char* kDiagAppName = "fbd_unit_app";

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

inline tqx_app::app_fbd::SFbdGroupInfo groupInfo(int nId, const std::string& strName) {
  tqx_app::app_fbd::SFbdGroupInfo stInfo;
  stInfo.Id = nId;
  strName.copy(stInfo.Name, sizeof stInfo.Name);
  return stInfo;
}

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
