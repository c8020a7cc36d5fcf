// The diagnostic-data store: its factory and start-up, inserting and deleting groups, module infos
// by group, properties and the group list from the real-time database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FbdDiagDataImpl.h"
#include "rdb_api/RdbControl.h"
#include "support/DiagStoreFixture.h"

namespace {

namespace rdb_control = tqx_dbms::rdb_control;
using namespace tqx_app::app_fbd;
using fbd_test::CDiagStoreTest;
using fbd_test::logDifference;
using fbd_test::SExpectedRecord;
using log4cplus::ERROR_LOG_LEVEL;
using log4cplus::INFO_LOG_LEVEL;
using log4cplus::WARN_LOG_LEVEL;

// Drives the diagnostic store through its interface: groups of records go in with
// insertAllDataByGroup, are found again by key or by group, and leave with deleteAllDataByGroup,
// while captured log records show what each call reported. Many tests build a group with
// oneModuleGroup and count what is left of it with storedRecordsOf. The group list takes another
// path: it is read from a table of a controllable database that can be told to fail its next
// opens, selects or locks. The last two tests use one store from several threads.
const char* const kSysInfoText = "initialize(): 系统信息非预期，检查程序！";

// Keeps the order and the number of the records, so one comparison checks both. The diagram name
// is dropped: "d.m" and "e.m" both give "m".
std::vector<std::string> instancesOf(const std::vector<SFbdModInfo>& vecModInfo) {
  std::vector<std::string> vecNames;
  for (const SFbdModInfo& stInfo : vecModInfo) vecNames.push_back(stInfo.stModKey.strInstanceName);
  return vecNames;
}

// One module "d.m" with an input, an output and a property.
SFbdGroupData oneModuleGroup(int nGroupId, const std::string& strDiagram) {
  SFbdGroupData stData;
  stData.vecModInfo = {fbd_test::modInfo(nGroupId, strDiagram, "m")};
  // The input is wired to the output of its own module. Looking up an input goes on to the output
  // it names, so this one is found as long as both records are stored.
  stData.vecModInput = {fbd_test::modInput(fbd_test::inputKey(strDiagram, "m", 1),
                                           fbd_test::outputKey(strDiagram, "m", 1))};
  stData.vecModOutput = {fbd_test::modOutput(fbd_test::outputKey(strDiagram, "m", 1))};
  stData.vecModProperty = {fbd_test::modProperty(fbd_test::propKey(strDiagram, "m", "p"), "v")};
  return stData;
}

// How many of the four records of oneModuleGroup(…, strDiagram) the store finds by key.
int storedRecordsOf(CFbdDiagDataApi& rStore, const std::string& strDiagram, int nGroupId) {
  int nFound = 0;
  SFbdValueKey stValueKey;
  std::string strValue;
  std::vector<SFbdModInfo> vecModInfo;
  // The result can be ignored: a group without module infos also returns 0 and leaves the vector
  // empty, which adds nothing to the count. Lookups that miss write log records, so a test that
  // checks the log does so before calling this helper or clears the capture afterwards.
  rStore.getModuleInfoByGroup(nGroupId, vecModInfo);
  // Adds one for each module info of the group that names this diagram, so a group with a second
  // module in the diagram could exceed the four of oneModuleGroup.
  for (const SFbdModInfo& stInfo : vecModInfo) nFound += stInfo.getDiagramName() == strDiagram;
  nFound += rStore.getValKeyByModInput(fbd_test::inputKey(strDiagram, "m", 1), stValueKey) == 0;
  nFound += rStore.getValKeyByModOutput(fbd_test::outputKey(strDiagram, "m", 1), stValueKey) == 0;
  nFound += rStore.getModProperty(fbd_test::propKey(strDiagram, "m", "p"), strValue) == 0;
  return nFound;
}

// ---- factory and start-up ----

TEST(DiagStoreFactory, RefusesToStartWithoutHeldSystemInformationOrApplicationName) {
  // Goes through three states in turn: no system information held, held but never set, and set
  // with a name. A refused start must leave nothing behind that spoils a later one, since the same
  // factory has to succeed at the end.
  fbd_test::CLogCapture objCapture;
  EXPECT_FALSE(getFbdDiagDataApi());
  // The store reads the record, which was never set, and refuses.
  const std::vector<SExpectedRecord> vecRefusal = {
      {ERROR_LOG_LEVEL, "getCurrentRunAppInfo(): 尚未设置，检查程序！", "FbdSysInfoImpl.cpp"},
      {ERROR_LOG_LEVEL, kSysInfoText, "FbdDiagDataImpl.cpp"}};
  EXPECT_EQ(logDifference(objCapture, vecRefusal), "");

  objCapture.clear();
  // Stays in scope to the end of the test, which keeps the system information alive through the
  // remaining factory calls. Holding it is not enough: the record is still unset, so the same two
  // messages come back.
  boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
  EXPECT_FALSE(getFbdDiagDataApi());
  EXPECT_EQ(logDifference(objCapture, vecRefusal), "");

  tqx_public::SRunAppInfo stRunAppInfo;
  // The application name is the one field filled in, and it is enough for the store to start.
  stRunAppInfo.strAppName = "named_app";
  ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
  objCapture.clear();
  boost::shared_ptr<CFbdDiagDataApi> ptrStore = getFbdDiagDataApi();
  EXPECT_TRUE(ptrStore);
  // While ptrStore is held, the factory hands out the same store again instead of building a
  // second one.
  EXPECT_EQ(getFbdDiagDataApi().get(), ptrStore.get());
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

TEST(DiagStoreFactory, SecondStartUpOfOneStoreCreatesNothingAndSucceeds) {
  boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
  tqx_public::SRunAppInfo stRunAppInfo;
  stRunAppInfo.strAppName = "named_app";
  ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
  // Built directly and not through the factory, so that initialize() can be called twice on the
  // same object.
  CFbdDiagDataImpl objStore;
  ASSERT_EQ(objStore.initialize(), 0);
  ptrSysInfo.reset();  // a second run needs no system information any more
  fbd_test::CLogCapture objCapture;
  EXPECT_EQ(objStore.initialize(), 0);
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

TEST_F(CDiagStoreTest, ReleasedStoreIsReplacedByANewEmptyOne) {
  insertGroup(1, oneModuleGroup(1, "d"));
  ASSERT_EQ(storedRecordsOf(*m_ptrStore, "d", 1), 4);
  // The reset has to come before the factory call. In a plain assignment the right side runs
  // first, so the factory would find the old store still held and return it with its four records.
  m_ptrStore.reset();
  m_ptrStore = getFbdDiagDataApi();
  ASSERT_TRUE(m_ptrStore);
  EXPECT_EQ(storedRecordsOf(*m_ptrStore, "d", 1), 0);
}

// ---- insertion ----

TEST_F(CDiagStoreTest, InsertionLogsTheGroupWithoutReadingPastFullTextFields) {
  SFbdGroupInfo stGroupInfo;
  stGroupInfo.Id = 12;
  stGroupInfo.BusinessType = 3;
  std::strcpy(stGroupInfo.Desc, "泵站");
  // A group without any records is still announced in the log and counts as a success. Name was
  // not set and is logged as empty.
  EXPECT_EQ(m_ptrStore->insertAllDataByGroup(stGroupInfo, SFbdGroupData()), 0);
  // Neither field has a zero byte: a reader that ran on would print the bytes that follow them.
  std::memset(stGroupInfo.Name, 'N', sizeof stGroupInfo.Name);
  std::memset(stGroupInfo.Desc, 'D', sizeof stGroupInfo.Desc);
  EXPECT_EQ(m_ptrStore->insertAllDataByGroup(stGroupInfo, SFbdGroupData()), 0);
  // The runs of 64 and 128 letters are the full widths of Name and Desc. A reader that kept the
  // last byte back for a terminator would log 63 and 127 and fail as well.
  const std::string strHead =
      "insertAllDataByGroup(): 开始插入组 Id=[12], BusinessType=[3], Name=[";
  EXPECT_EQ(
      logDifference(m_objCapture, {{INFO_LOG_LEVEL, strHead + "], Desc=[泵站]"},
                                   {INFO_LOG_LEVEL, strHead + std::string(64, 'N') + "], Desc=[" +
                                                        std::string(128, 'D') + "]"}}),
      "");
}

TEST_F(CDiagStoreTest, InsertingTheSameGroupTwiceRefusesEveryRecordAndKeepsTheFirst) {
  const SFbdGroupData stFirst = oneModuleGroup(1, "d");
  insertGroup(1, stFirst);
  // New objects under the same keys: comparing pointers and the changed property value later tells
  // which of the two sets the store kept.
  SFbdGroupData stAgain = oneModuleGroup(1, "d");
  stAgain.vecModProperty[0]->strValue = "second";

  // Refused records do not change the result, which is still 0; a caller learns of them from the
  // log alone. The expected records also fix the order of the passes: module infos, inputs,
  // outputs, properties.
  EXPECT_EQ(m_ptrStore->insertAllDataByGroup(fbd_test::groupInfo(1, "g"), stAgain), 0);
  EXPECT_EQ(
      logDifference(
          m_objCapture,
          {{INFO_LOG_LEVEL,
            "insertAllDataByGroup(): 开始插入组 Id=[1], BusinessType=[-1], Name=[g], Desc=[]"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): 向 m_objModInfoTable 插入失败 mod_key=[d.m]"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): 向 m_objModInputTable 插入失败 Key=[d.m.1]"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): 向 m_objModOutputTable 插入失败 Key=[d.m.1]"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): 向 m_objModPropTable 插入失败 Key=[d.m.p]"}}),
      "");
  std::string strValue;
  EXPECT_EQ(m_ptrStore->getModProperty(fbd_test::propKey("d", "m", "p"), strValue), 0);
  EXPECT_EQ(strValue, "v");
  SFbdValueKey stValueKey;
  ASSERT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("d", "m", 1), stValueKey), 0);
  // Compares addresses, not contents: the store shares the object it was given, and the refused
  // second one did not take its place.
  EXPECT_EQ(stValueKey.ptrModOutput, stFirst.vecModOutput[0]);
  std::vector<SFbdModInfo> vecModInfo;
  m_ptrStore->getModuleInfoByGroup(1, vecModInfo);
  // A refused module info must not be listed under its group either, or the group would show "d.m"
  // twice.
  EXPECT_EQ(vecModInfo.size(), 1u);
}

TEST_F(CDiagStoreTest, DuplicateWithinOneVectorAndARefusedModuleInfoStopNothingElse) {
  insertGroup(1, oneModuleGroup(1, "d"));
  SFbdGroupData stData;
  // "d.m" is already stored for group 1, so the first record is refused although it names another
  // group; "e.m" behind it is new and must still go in.
  stData.vecModInfo = {fbd_test::modInfo(2, "d", "m"), fbd_test::modInfo(2, "e", "m")};
  stData.vecModOutput = {fbd_test::modOutput(fbd_test::outputKey("e", "m", 1)),
                         fbd_test::modOutput(fbd_test::outputKey("e", "m", 1))};
  stData.vecModInput = {
      fbd_test::modInput(fbd_test::inputKey("d", "m", 2), fbd_test::outputKey("e", "m", 1))};
  // Copies the pointers, so the comparison after the call notices an element that was removed,
  // replaced or moved.
  const std::vector<boost::shared_ptr<SFbdModOutput>> vecOutputsBefore = stData.vecModOutput;

  EXPECT_EQ(m_ptrStore->insertAllDataByGroup(fbd_test::groupInfo(2, "g"), stData), 0);
  EXPECT_EQ(
      logDifference(
          m_objCapture,
          {{INFO_LOG_LEVEL,
            "insertAllDataByGroup(): 开始插入组 Id=[2], BusinessType=[-1], Name=[g], Desc=[]"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): 向 m_objModInfoTable 插入失败 mod_key=[d.m]"},
           {ERROR_LOG_LEVEL,
            "insertAllDataByGroup(): 向 m_objModOutputTable 插入失败 Key=[e.m.1]"}}),
      "");
  EXPECT_EQ(stData.vecModOutput, vecOutputsBefore);  // the caller's vectors are left alone

  SFbdValueKey stValueKey;
  ASSERT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("e", "m", 1), stValueKey), 0);
  // Of two outputs with the same key in one vector, the earlier one is stored.
  EXPECT_EQ(stValueKey.ptrModOutput, vecOutputsBefore[0]);
  // The input of the refused module "d.m" is stored all the same.
  EXPECT_EQ(m_ptrStore->getValKeyByModInput(fbd_test::inputKey("d", "m", 2), stValueKey), 0);
  std::vector<SFbdModInfo> vecModInfo;
  m_ptrStore->getModuleInfoByGroup(2, vecModInfo);
  EXPECT_EQ(instancesOf(vecModInfo), std::vector<std::string>{"m"});
  // The instance name "m" fits the refused "d.m" as well, so the diagram name is needed to show
  // that group 2 lists "e.m".
  EXPECT_EQ(vecModInfo[0].getDiagramName(), "e");
}

TEST_F(CDiagStoreTest, NullPointersAreSkippedWithTheirVectorAndPositionAndTheRestIsStored) {
  SFbdGroupData stData = oneModuleGroup(1, "d");
  // Nulls stand first in the module infos and outputs and last in the inputs and properties. The
  // leading ones show that the loop goes on after a skip, the trailing ones that the logged
  // position is the index in the vector and not a constant 0.
  stData.vecModInfo.insert(stData.vecModInfo.begin(), nullptr);
  stData.vecModInput.push_back(nullptr);
  stData.vecModOutput.insert(stData.vecModOutput.begin(), nullptr);
  stData.vecModProperty.push_back(nullptr);
  EXPECT_EQ(m_ptrStore->insertAllDataByGroup(fbd_test::groupInfo(1, "g"), stData), 0);
  EXPECT_EQ(
      logDifference(
          m_objCapture,
          {{INFO_LOG_LEVEL,
            "insertAllDataByGroup(): 开始插入组 Id=[1], BusinessType=[-1], Name=[g], Desc=[]"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): vecModInfo[0] 为空指针，已跳过"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): vecModInput[1] 为空指针，已跳过"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): vecModOutput[0] 为空指针，已跳过"},
           {ERROR_LOG_LEVEL, "insertAllDataByGroup(): vecModProperty[1] 为空指针，已跳过"}}),
      "");
  // The four real records are all found, including the two that moved to index 1 behind a null.
  EXPECT_EQ(storedRecordsOf(*m_ptrStore, "d", 1), 4);
}

// ---- module infos by group ----

TEST_F(CDiagStoreTest, ModuleInfosOfAGroupComeBackAsCopiesInStoredOrderAcrossInsertions) {
  SFbdGroupData stFirst;
  // The group number inside each module info decides where it is listed, not the group it was
  // inserted with: "other" arrives in the call for group 5 but carries 7, so it is missing from
  // the lists below.
  stFirst.vecModInfo = {fbd_test::modInfo(5, "d", "z"), fbd_test::modInfo(7, "d", "other"),
                        fbd_test::modInfo(5, "b", "y")};
  insertGroup(5, stFirst);
  SFbdGroupData stSecond;
  // Sorts before the earlier keys "b.y" and "d.z" yet has to come last, so the expected z, y, x
  // can result from insertion order but not from key order.
  stSecond.vecModInfo = {fbd_test::modInfo(5, "a", "x")};
  insertGroup(5, stSecond);

  // Three blank entries, as many as the query finds: appending to them would give six.
  std::vector<SFbdModInfo> vecModInfo(3);  // older contents go
  EXPECT_EQ(m_ptrStore->getModuleInfoByGroup(5, vecModInfo), 0);
  EXPECT_EQ(instancesOf(vecModInfo), (std::vector<std::string>{"z", "y", "x"}));
  // Changes the returned records alone. The inserted object and a second query are then checked,
  // since a list that shared its records with the store would show group 99 or "changed" there.
  vecModInfo[0].nGroupId = 99;
  vecModInfo[0].stModKey.strInstanceName = "changed";
  EXPECT_EQ(stFirst.vecModInfo[0]->nGroupId, 5);
  std::vector<SFbdModInfo> vecAgain;
  m_ptrStore->getModuleInfoByGroup(5, vecAgain);
  EXPECT_EQ(instancesOf(vecAgain), (std::vector<std::string>{"z", "y", "x"}));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(CDiagStoreTest, GroupWithoutModuleInfosGivesAnEmptyVectorAndAWarning) {
  insertGroup(1, oneModuleGroup(1, "d"));
  std::vector<SFbdModInfo> vecModInfo(2);
  // An unknown group is no failure: the result is 0, the two old entries are removed and a warning
  // is logged.
  EXPECT_EQ(m_ptrStore->getModuleInfoByGroup(4, vecModInfo), 0);
  EXPECT_TRUE(vecModInfo.empty());
  EXPECT_EQ(logDifference(
                m_objCapture,
                {{WARN_LOG_LEVEL,
                  "getModuleInfoByGroup(): m_objModInfoTable 中未找到记录 GroupId=[4]，返回成功"}}),
            "");
}

// ---- deletion ----

TEST_F(CDiagStoreTest, DeletingAGroupWithoutModuleInfosRemovesNothing) {
  SFbdGroupData stData = oneModuleGroup(1, "d");
  stData.vecModInfo.clear();  // the records of "d" came with group 1, but no module info names it
  insertGroup(1, stData);
  EXPECT_EQ(m_ptrStore->deleteAllDataByGroup(1), 0);
  EXPECT_EQ(logDifference(
                m_objCapture,
                {{INFO_LOG_LEVEL, "deleteAllDataByGroup(): 开始删除组 GrpId=[1]"},
                 {WARN_LOG_LEVEL,
                  "deleteAllDataByGroup(): m_objModInfoTable 中未找到记录 GroupId=[1]，返回成功"}}),
            "");
  // The input, output and property are still there; the module info that would make up the fourth
  // was never inserted. Deletion learns the diagrams to clear from the group's module infos, so
  // without them it has nothing to go by.
  EXPECT_EQ(storedRecordsOf(*m_ptrStore, "d", 1), 3);
}

TEST_F(CDiagStoreTest, DeletionGoesByTheDiagramNamesOfTheGroupsModuleInfos) {
  // Diagram "shared" has a module in groups 1 and 2; group 1 also brought the inputs of "loose",
  // a diagram that none of its module infos names.
  SFbdGroupData stGroupOne = oneModuleGroup(1, "shared");
  // A second module in the same diagram: the group names "shared" twice, and that must bring no
  // extra log record when the diagram is cleared.
  stGroupOne.vecModInfo.push_back(fbd_test::modInfo(1, "shared", "n"));
  stGroupOne.vecModInput.push_back(fbd_test::modInput(fbd_test::inputKey("loose", "m", 1),
                                                      fbd_test::outputKey("shared", "m", 1)));
  insertGroup(1, stGroupOne);
  SFbdGroupData stGroupTwo;
  stGroupTwo.vecModInfo = {fbd_test::modInfo(2, "shared", "second")};
  stGroupTwo.vecModOutput = {fbd_test::modOutput(fbd_test::outputKey("shared", "second", 1))};
  insertGroup(2, stGroupTwo);
  insertGroup(3, oneModuleGroup(3, "elsewhere"));

  EXPECT_EQ(m_ptrStore->deleteAllDataByGroup(1), 0);
  EXPECT_EQ(logDifference(m_objCapture,
                          {{INFO_LOG_LEVEL, "deleteAllDataByGroup(): 开始删除组 GrpId=[1]"}}),
            "");
  m_objCapture.clear();
  EXPECT_EQ(storedRecordsOf(*m_ptrStore, "shared", 1), 0);
  SFbdValueKey stValueKey;
  // This output came with group 2, but deletion clears outputs by diagram name and group 1 also
  // names "shared", so it is gone too.
  EXPECT_EQ(
      m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("shared", "second", 1), stValueKey), 1);
  std::vector<SFbdModInfo> vecModInfo;
  m_ptrStore->getModuleInfoByGroup(2, vecModInfo);
  // Module infos are removed by group number and not by diagram. Group 2 therefore keeps its
  // module info although its output was deleted along with group 1.
  EXPECT_EQ(instancesOf(vecModInfo), std::vector<std::string>{"second"});
  // The input of "loose" stays, though its wired output is gone.
  m_objCapture.clear();
  // The lookup takes two steps, from the input to the output it is wired to. The message names the
  // output table and "shared.m.1", which shows that the input itself was found and the second step
  // failed.
  EXPECT_EQ(m_ptrStore->getValKeyByModInput(fbd_test::inputKey("loose", "m", 1), stValueKey), 1);
  EXPECT_EQ(logDifference(m_objCapture, {{ERROR_LOG_LEVEL,
                                          "getValKeyByModInput(): m_objModOutputTable "
                                          "中未找到记录 Key=[shared.m.1]"}}),
            "");
  EXPECT_EQ(storedRecordsOf(*m_ptrStore, "elsewhere", 3), 4);
}

// ---- properties ----

struct SPropertyCase {
  const char* pszName;
  SFbdModPropKey stKey;
  // 0 when the property is found, 1 both for an incomplete key and for one that is not stored; the
  // log text tells these two apart.
  int nResult;
  // What the caller's string holds after the call. It is empty in each failing case, because a
  // failed lookup has to clear it.
  std::string strValue;
  std::string strLogged;  // the ERROR record; empty: none
};

// Test names show the case name, not the record's bytes.
void PrintTo(const SPropertyCase& stCase, std::ostream* pOut) { *pOut << stCase.pszName; }

class DiagPropertyTest : public CDiagStoreTest,
                         public ::testing::WithParamInterface<SPropertyCase> {};

TEST_P(DiagPropertyTest, LooksThePropertyUpByItsKey) {
  insertGroup(1, oneModuleGroup(1, "d"));
  const SPropertyCase& stCase = GetParam();
  // Filled beforehand, so a failure that leaves the caller's string untouched is noticed.
  std::string strValue = "left over";
  EXPECT_EQ(m_ptrStore->getModProperty(stCase.stKey, strValue), stCase.nResult);
  EXPECT_EQ(strValue, stCase.strValue);
  std::vector<SExpectedRecord> vecExpected;
  if (!stCase.strLogged.empty()) vecExpected.push_back({ERROR_LOG_LEVEL, stCase.strLogged});
  EXPECT_EQ(logDifference(m_objCapture, vecExpected), "");
}

// An incomplete key is refused before the table is searched, so this message carries no key. A
// complete key that is not stored gets the message with its text, as "d.m.q" does.
const std::string kInvalidPropertyText = "getModProperty(): 无效的输入 stPropertyKey，返回失败！";

INSTANTIATE_TEST_SUITE_P(
    Keys, DiagPropertyTest,
    ::testing::Values(
        SPropertyCase{"Stored", fbd_test::propKey("d", "m", "p"), 0, "v", ""},
        SPropertyCase{"EmptyName", fbd_test::propKey("d", "m", ""), 1, "", kInvalidPropertyText},
        SPropertyCase{"EmptyDiagram", fbd_test::propKey("", "m", "p"), 1, "", kInvalidPropertyText},
        SPropertyCase{"EmptyInstance", fbd_test::propKey("d", "", "p"), 1, "",
                      kInvalidPropertyText},
        SPropertyCase{"NotStored", fbd_test::propKey("d", "m", "q"), 1, "",
                      "getModProperty(): m_objModPropTable 中未找到记录 Key=[d.m.q]"}),
    [](const ::testing::TestParamInfo<SPropertyCase>& info) { return info.param.pszName; });

// ---- the group list ----

const char* const kGroupTable = "fbd_group";
// Closes each failed read, after the record of the particular cause if there is one; a failing
// select leaves this record alone.
const std::string kGroupListFailure = "getAllGroupInfo(): 从RDB获取FBD组信息失败";

struct SGroupListCase {
  const char* pszName;
  std::function<void()> fnPrepare;  // runs after the table was created with groups 7 and 3
  int nResult;
  // On success the old group 99 is replaced, even by an empty list; on failure it stays, so an
  // expected {99} means that the vector was not touched.
  std::vector<int32_t> vecIds;         // the vector afterwards; it held one group 99 before
  std::vector<std::string> vecLogged;  // the ERROR records, in order
};

// Test names show the case name, not the record's bytes.
void PrintTo(const SGroupListCase& stCase, std::ostream* pOut) { *pOut << stCase.pszName; }

class DiagGroupListTest : public CDiagStoreTest,
                          public ::testing::WithParamInterface<SGroupListCase> {};

TEST_P(DiagGroupListTest, ReadsTheWholeGroupTable) {
  ASSERT_TRUE(rdb_control::createTable(fbd_test::kDiagAppName, kGroupTable, sizeof(SFbdGroupInfo)));
  // Appended in descending order, so that sorting by number would show as 3, 7 instead of the
  // table order 7, 3.
  for (int nId : {7, 3}) {
    const SFbdGroupInfo stGroup = fbd_test::groupInfo(nId, "group " + std::to_string(nId));
    ASSERT_TRUE(
        rdb_control::appendRecord(fbd_test::kDiagAppName, kGroupTable, &stGroup, sizeof stGroup));
  }
  const SGroupListCase& stCase = GetParam();
  // Runs after the table is filled and directly before the read, so an injected failure that works
  // once hits the call under test and not the setup.
  stCase.fnPrepare();
  std::vector<SFbdGroupInfo> vecGroups = {fbd_test::groupInfo(99, "old")};

  EXPECT_EQ(m_ptrStore->getAllGroupInfo(vecGroups), stCase.nResult);
  std::vector<int32_t> vecIds;
  for (const SFbdGroupInfo& stGroup : vecGroups) vecIds.push_back(stGroup.Id);
  EXPECT_EQ(vecIds, stCase.vecIds);
  std::vector<SExpectedRecord> vecExpected;
  for (const std::string& strText : stCase.vecLogged)
    vecExpected.push_back({ERROR_LOG_LEVEL, strText});
  EXPECT_EQ(logDifference(m_objCapture, vecExpected), "");
  // Checked in the failing cases too: a return after a wrong length or a failed select must also
  // release the lock, or other users of the table would be kept out.
  EXPECT_FALSE(rdb_control::isTableLocked(fbd_test::kDiagAppName, kGroupTable));
}

// The part that failed opens have in common; each case adds the reason given by the database.
const std::string kOpenFailure =
    std::string("打开表[") + fbd_test::kDiagAppName + ".fbd_group]失败! ";

// An open is tried twice: without a table both attempts are logged and the read fails, while one
// injected failure leaves a single record and the second attempt succeeds. A length of 244 is four
// bytes short of the 248-byte record and is refused before any group is taken over. A failing lock
// neither stops the read nor leaves a record.
INSTANTIATE_TEST_SUITE_P(
    Tables, DiagGroupListTest,
    ::testing::Values(
        SGroupListCase{"AllRecordsInTableOrder", [] {}, 0, {7, 3}, {}},
        SGroupListCase{"EmptyTable",
                       [] {
                         // Creating the table again replaces the filled one, so the read finds no
                         // records.
                         rdb_control::createTable(fbd_test::kDiagAppName, kGroupTable,
                                                  sizeof(SFbdGroupInfo));
                       },
                       0,
                       {},
                       {}},
        SGroupListCase{"NoTable",
                       [] { rdb_control::resetDatabase(); },
                       1,
                       {99},
                       {kOpenFailure + "no application [fbd_unit_app] in the real-time database",
                        kOpenFailure + "no application [fbd_unit_app] in the real-time database",
                        kGroupListFailure}},
        SGroupListCase{
            "OpenFailingOnce",
            [] { rdb_control::failNextOpens(1); },
            0,
            {7, 3},
            {kOpenFailure + "open of [fbd_unit_app.fbd_group] refused (injected failure)"}},
        SGroupListCase{"WrongRecordLength",
                       [] { rdb_control::answerRecordLengthOnNextSelects(244, 1); },
                       1,
                       {99},
                       {"记录集长度不对!", kGroupListFailure}},
        SGroupListCase{
            "SelectFailing", [] { rdb_control::failNextSelects(1); }, 1, {99}, {kGroupListFailure}},
        SGroupListCase{"LockFailing", [] { rdb_control::failNextLocks(1); }, 0, {7, 3}, {}}),
    [](const ::testing::TestParamInfo<SGroupListCase>& info) { return info.param.pszName; });

TEST_F(CDiagStoreTest, SecondGroupListOpensNothingAndPassesNoCondition) {
  ASSERT_TRUE(rdb_control::createTable(fbd_test::kDiagAppName, kGroupTable, sizeof(SFbdGroupInfo)));
  std::vector<SFbdGroupInfo> vecGroups;
  ASSERT_EQ(m_ptrStore->getAllGroupInfo(vecGroups), 0);
  // The first read has opened the table by now. Clearing the journal leaves the steps of the
  // second read alone to compare.
  rdb_control::clearJournal();
  ASSERT_EQ(m_ptrStore->getAllGroupInfo(vecGroups), 0);
  // No "open" appears, because the table is kept open between reads. The order matters as well:
  // the select runs under the lock, and the result object is destroyed, "~result", before the lock
  // is released.
  EXPECT_EQ(rdb_control::getJournal(),
            (std::vector<std::string>{"isOpen", "lock", "isOpen", "result", "select",
                                      "getRecordLength", "getRecordCount", "~result", "unLock"}));
  EXPECT_EQ(rdb_control::getLastSelectArgs().strCondition, "");
  EXPECT_EQ(rdb_control::getLastSelectArgs().nNumber, 1);
}

TEST_F(CDiagStoreTest, ConcurrentGroupListsOfOneStoreAllReadTheTable) {
  ASSERT_TRUE(rdb_control::createTable(fbd_test::kDiagAppName, kGroupTable, sizeof(SFbdGroupInfo)));
  for (int nId = 1; nId <= 5; ++nId) {
    const SFbdGroupInfo stGroup = fbd_test::groupInfo(nId, "g");
    ASSERT_TRUE(
        rdb_control::appendRecord(fbd_test::kDiagAppName, kGroupTable, &stGroup, sizeof stGroup));
  }
  constexpr int kThreads = 8;
  // -1 stands for a failed read or a thread that stored no count, so neither can pass for an empty
  // table.
  std::vector<int> vecCounts(kThreads, -1);
  std::vector<std::thread> vecThreads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop variable goes on changing while the threads
    // run. Each thread writes its own element of vecCounts, so the counts need no lock.
    vecThreads.emplace_back([this, &vecCounts, i] {
      for (int n = 0; n < 10; ++n) {
        std::vector<SFbdGroupInfo> vecGroups;
        vecCounts[i] =
            m_ptrStore->getAllGroupInfo(vecGroups) == 0 ? static_cast<int>(vecGroups.size()) : -1;
        // Stops at the first wrong count, so that a later good round cannot overwrite it.
        if (vecCounts[i] != 5) return;
      }
    });
  }
  // The counts and the journal are read after the joins, when no thread can still be changing
  // them.
  for (std::thread& objThread : vecThreads) objThread.join();
  EXPECT_EQ(vecCounts, std::vector<int>(kThreads, 5));
  const std::vector<std::string> vecJournal = rdb_control::getJournal();
  // Eight threads with ten reads each make 80 reads but a single open: threads that meet at the
  // first read must not each open the table.
  EXPECT_EQ(std::count(vecJournal.begin(), vecJournal.end(), "open"), 1);
}

// Groups inserted and deleted while other threads query them: a query sees a group's module infos
// all or none (they are stored under one lock), and lock order keeps everyone moving.
TEST_F(CDiagStoreTest, ConcurrentInsertDeleteAndQueriesSeeWholeModuleInfoPasses) {
  constexpr int kRounds = 40;
  SFbdGroupData stData = oneModuleGroup(1, "d");
  // A second module info makes a partial pass visible: with two in the group, a reader may find 0
  // or 2, and 1 would mean that it looked in between.
  stData.vecModInfo.push_back(fbd_test::modInfo(1, "d", "n"));
  std::thread objWriter([this, &stData] {
    for (int i = 0; i < kRounds; ++i) {
      // Each round inserts the same shared objects again. That works because the deletion after it
      // clears diagram "d" completely; a record left behind would be refused as a duplicate in the
      // next round.
      m_ptrStore->insertAllDataByGroup(fbd_test::groupInfo(1, "g"), stData);
      m_ptrStore->deleteAllDataByGroup(1);
    }
  });
  std::vector<std::thread> vecReaders;
  std::vector<bool> vecWholeOnly(3, true);
  for (int nReader = 0; nReader < 3; ++nReader) {
    vecReaders.emplace_back([this, &vecWholeOnly, nReader] {
      for (int i = 0; i < kRounds; ++i) {
        std::vector<SFbdModInfo> vecModInfo;
        m_ptrStore->getModuleInfoByGroup(1, vecModInfo);
        if (vecModInfo.size() != 0 && vecModInfo.size() != 2) vecWholeOnly[nReader] = false;
        SFbdValueKey stValueKey;
        // The result is not checked, since found and not found are both right, depending on where
        // the writer is. The call is here to visit the input and output tables while they are
        // being changed.
        m_ptrStore->getValKeyByModInput(fbd_test::inputKey("d", "m", 1), stValueKey);
        tqx_idlfile::SFBDDebugRequest stRequest;
        stRequest.set_sdiagramname("d");
        tqx_idlfile::SFBDDebugResponse stResponse;
        m_ptrStore->getDebugResponse(stRequest, stResponse);
        if (stResponse.vecblock_size() > 1) vecWholeOnly[nReader] = false;
      }
    });
  }
  // The threads hold references to stData and vecWholeOnly, so all of them have to be joined
  // before the test returns and these go out of scope.
  objWriter.join();
  for (std::thread& objReader : vecReaders) objReader.join();
  EXPECT_EQ(vecWholeOnly, std::vector<bool>(3, true));
  // The last step of the writer is a deletion, so none of the four records may be left once it has
  // finished.
  EXPECT_EQ(storedRecordsOf(*m_ptrStore, "d", 1), 0);
}

}  // namespace
