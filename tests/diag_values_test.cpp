// Value keys, the value getters and setters with the held type's name in their records, and the
// debug answer of the diagnostic-data store.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/DiagStoreFixture.h"
#include "support/NumericLocale.h"

namespace {

using namespace tqx_app::app_fbd;
using fbd_test::logDifference;
using fbd_test::numericValue;
using fbd_test::SExpectedRecord;
using fbd_test::stringValue;

// An ERROR record with strText, written by the operation whose name the text starts with, not by a
// helper behind it.
SExpectedRecord operationError(const std::string& strText) {
  // The last field is cut from the text itself: for "setStringValByKey(): 非可写 Key" it becomes
  // "::setStringValByKey(". The "::" in front and the "(" behind close the name on both sides, so
  // it can't be taken for a piece of a longer one. A text without "(" would put the whole text
  // there, so a record passed here has to start with the operation's name and its parenthesis.
  return {log4cplus::ERROR_LOG_LEVEL, strText, "",
          "::" + strText.substr(0, strText.find('(')) + "("};
}

// Diagram "d": module "src" with outputs 1 and 2, module "dst" whose input 1 is wired to src.1 and
// whose input 2 was left unwired (a default source key).
class DiagValueTest : public fbd_test::CDiagStoreTest {
 protected:
  // The output records are built first and kept in the fixture, because the group data takes the
  // same shared pointers. Tests rely on that sharing in both directions: they compare a key's
  // pointer with m_ptrOut1, and they write objValue in the record to change what the store reads.
  // Both outputs start without a value.
  void SetUp() override {
    fbd_test::CDiagStoreTest::SetUp();
    m_ptrOut1 = fbd_test::modOutput(fbd_test::outputKey("d", "src", 1));
    m_ptrOut2 = fbd_test::modOutput(fbd_test::outputKey("d", "src", 2));
    SFbdGroupData stData;
    stData.vecModInfo = {fbd_test::modInfo(1, "d", "src"), fbd_test::modInfo(1, "d", "dst")};
    stData.vecModOutput = {m_ptrOut1, m_ptrOut2};
    // Input 1 gives the lookup a complete path from input to source output. Input 2 is stored too,
    // but its source key is the default one, so a lookup finds the input and then fails on the
    // output.
    stData.vecModInput = {
        fbd_test::modInput(fbd_test::inputKey("d", "dst", 1), fbd_test::outputKey("d", "src", 1)),
        fbd_test::modInput(fbd_test::inputKey("d", "dst", 2), SFbdModOutputKey())};
    insertGroup(1, stData);
  }

  // A failed lookup is reported by EXPECT, since gtest's fatal ASSERT macros can't be used in a
  // function that returns a value. The caller then still gets a key, but one that didn't come from
  // a successful lookup.
  SFbdValueKey outputValueKey(int nPort) {
    SFbdValueKey stKey;
    EXPECT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("d", "src", nPort), stKey), 0);
    return stKey;
  }

  boost::shared_ptr<SFbdModOutput> m_ptrOut1;
  boost::shared_ptr<SFbdModOutput> m_ptrOut2;
};

// An alarm value of nCount handles, each over a message of its own.
SFbdAlarmValue alarms(int nValid, int nCount) {
  // The messages differ in uuid and time stamp: alarms(4, 2) has code 4 and the uuids "alarm-0"
  // and "alarm-1", with time stamps one apart. With nCount 0 the list stays empty and only the
  // code is set.
  SFbdAlarmValue stValue;
  stValue.nValid = nValid;
  for (int i = 0; i < nCount; ++i) {
    auto ptrMessage = boost::make_shared<tqx_idlfile::SAlmInfoToAlmClt>();
    ptrMessage->set_uuid_base64("alarm-" + std::to_string(i));
    ptrMessage->set_time_stamp(1706660100250LL + i);
    stValue.vecAlarm.emplace_back(ptrMessage);
  }
  return stValue;
}

// ---- value keys ----

TEST_F(DiagValueTest, OutputKeyIsWritableAndSharesTheStoredRecord) {
  const SFbdValueKey stKey = outputValueKey(1);
  EXPECT_TRUE(stKey.bWritable);
  // Compares the pointers, not the contents: the key must refer to the very record that was
  // inserted, or values written through it wouldn't reach the holder of m_ptrOut1.
  EXPECT_EQ(stKey.ptrModOutput, m_ptrOut1);
  EXPECT_EQ(stKey.toString(), "d.src.1");
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(DiagValueTest, InputKeyReadsTheWiredOutputAndRefusesEverySetter) {
  // The value is written through the output's own key, since the input's key can't write. Reading
  // 4.5 back through the input's key then proves that both lead to the same record.
  ASSERT_EQ(m_ptrStore->setNumericValByKey(outputValueKey(1), numericValue(0, 4.5)), 0);
  SFbdValueKey stKey;
  // Preset to the opposite of the expected result, so the false checked below must have been
  // written by the lookup and can't be left over from the key's initial state.
  stKey.bWritable = true;
  ASSERT_EQ(m_ptrStore->getValKeyByModInput(fbd_test::inputKey("d", "dst", 1), stKey), 0);
  EXPECT_FALSE(stKey.bWritable);
  EXPECT_EQ(stKey.ptrModOutput, m_ptrOut1);
  SFbdNumericValue stRead;
  ASSERT_EQ(m_ptrStore->getNumericValByKey(stKey, stRead), 0);
  EXPECT_EQ(stRead.dValue, 4.5);

  // The three refused writes carry values unlike the stored one. Each must return 1 and leave
  // exactly one record; take() is used so that a record already checked doesn't count in the next
  // comparison.
  EXPECT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(1, 9.0)), 1);
  EXPECT_EQ(
      logDifference(m_objCapture.take(), {operationError("setNumericValByKey(): 非可写 Key")}), "");
  EXPECT_EQ(m_ptrStore->setStringValByKey(stKey, stringValue(1, "x")), 1);
  EXPECT_EQ(logDifference(m_objCapture.take(), {operationError("setStringValByKey(): 非可写 Key")}),
            "");
  EXPECT_EQ(m_ptrStore->setAlarmValByKey(stKey, alarms(1, 1)), 1);
  EXPECT_EQ(logDifference(m_objCapture.take(), {operationError("setAlarmValByKey(): 非可写 Key")}),
            "");
  // The refusals must also have left the stored value alone: neither the 9.0 nor a change of type
  // to string or alarm may have come through.
  ASSERT_EQ(m_ptrStore->getNumericValByKey(stKey, stRead), 0);
  EXPECT_EQ(stRead.dValue, 4.5);
}

// A key lookup that fails: its record, and the key's pointer emptied with its flag kept.
struct SKeyFailureCase {
  const char* pszName;
  // Takes the store and the key to be filled; the input or output key to look up is already bound
  // inside, so one test body serves both kinds of lookup.
  std::function<int(CFbdDiagDataApi&, SFbdValueKey&)> fnLookUp;
  std::string strLogged;
};

// Test names show the case name, not the record's bytes.
void PrintTo(const SKeyFailureCase& stCase, std::ostream* pOut) { *pOut << stCase.pszName; }

// Builds on the wired diagram "d", so a failing case differs from a working lookup just in the key
// it asks for. gtest creates a new fixture per case, so no case sees another's store.
class DiagKeyFailureTest : public DiagValueTest,
                           public ::testing::WithParamInterface<SKeyFailureCase> {};

TEST_P(DiagKeyFailureTest, EmptiesTheKeyAndLogs) {
  const SKeyFailureCase& stCase = GetParam();
  // Run with both flag values, because a single one couldn't tell "kept" from "set to that value".
  // The key is looked up again in each pass, as the failed call has emptied its pointer.
  for (bool bFlag : {false, true}) {
    SFbdValueKey stKey = outputValueKey(2);  // filled before
    stKey.bWritable = bFlag;
    EXPECT_EQ(stCase.fnLookUp(*m_ptrStore, stKey), 1);
    EXPECT_FALSE(stKey.ptrModOutput);
    EXPECT_EQ(stKey.bWritable, bFlag);
    EXPECT_EQ(logDifference(m_objCapture.take(), {operationError(stCase.strLogged)}), "");
  }
}

// The fixed key comes last so that std::bind can leave the store and the value key open as _1 and
// _2. std::bind stores a copy of the bound key, so the temporaries in the case list may end before
// the test runs.
int byInput(CFbdDiagDataApi& rStore, SFbdValueKey& stKey, const SFbdModInputKey& stInputKey) {
  return rStore.getValKeyByModInput(stInputKey, stKey);
}

int byOutput(CFbdDiagDataApi& rStore, SFbdValueKey& stKey, const SFbdModOutputKey& stOutputKey) {
  return rStore.getValKeyByModOutput(stOutputKey, stKey);
}

using std::placeholders::_1;
using std::placeholders::_2;
// Shared by the cases whose key is rejected as such, before any table is named in the record. Keys
// that are well formed but absent get a text with the table and the key instead.
const std::string kInvalidInput = "getValKeyByModInput(): 无效的输入 stInputKey，返回失败！";
const std::string kInvalidOutput = "getValKeyByModOutput(): 无效的输入 stOutputKey，返回失败！";

// A port of 0 or below and an empty diagram or instance name give the invalid-input text, while
// port 3 is valid and merely not stored. InputWiredToDefaultOutputKey passes the first step and
// fails in the second: the input d.dst.2 is found, but its source key has two empty names and port
// -1, hence "[..-1]" and the output table in the record. The case names become part of the test
// names, so they must be unique and made of characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Lookups, DiagKeyFailureTest,
    ::testing::Values(
        SKeyFailureCase{"InputPortZero",
                        std::bind(byInput, _1, _2, fbd_test::inputKey("d", "dst", 0)),
                        kInvalidInput},
        SKeyFailureCase{"InputWithoutDiagram",
                        std::bind(byInput, _1, _2, fbd_test::inputKey("", "dst", 1)),
                        kInvalidInput},
        SKeyFailureCase{"InputWithoutInstance",
                        std::bind(byInput, _1, _2, fbd_test::inputKey("d", "", 1)), kInvalidInput},
        SKeyFailureCase{"InputNotStored",
                        std::bind(byInput, _1, _2, fbd_test::inputKey("d", "dst", 3)),
                        "getValKeyByModInput(): m_objModInputTable 中未找到记录 Key=[d.dst.3]"},
        SKeyFailureCase{"InputWiredToDefaultOutputKey",
                        std::bind(byInput, _1, _2, fbd_test::inputKey("d", "dst", 2)),
                        "getValKeyByModInput(): m_objModOutputTable 中未找到记录 Key=[..-1]"},
        SKeyFailureCase{"OutputPortNegative",
                        std::bind(byOutput, _1, _2, fbd_test::outputKey("d", "src", -1)),
                        kInvalidOutput},
        SKeyFailureCase{"OutputWithoutInstance",
                        std::bind(byOutput, _1, _2, fbd_test::outputKey("d", "", 1)),
                        kInvalidOutput},
        SKeyFailureCase{"OutputNotStored",
                        std::bind(byOutput, _1, _2, fbd_test::outputKey("d", "src", 3)),
                        "getValKeyByModOutput(): m_objModOutputTable 中未找到记录 Key=[d.src.3]"}),
    [](const ::testing::TestParamInfo<SKeyFailureCase>& info) { return info.param.pszName; });

// ---- getters and setters ----

// One value operation called with a default (invalid) key.
struct SInvalidKeyCase {
  const char* pszName;
  // The key is passed as const because the operation under test may not change it. Getter cases
  // also check inside the call what became of their value, as the shared test body sees just the
  // return code.
  std::function<int(CFbdDiagDataApi&, const SFbdValueKey&)> fnCall;
  std::string strLogged;
};

// Test names show the case name, not the record's bytes.
void PrintTo(const SInvalidKeyCase& stCase, std::ostream* pOut) { *pOut << stCase.pszName; }

// The filled store matters here as well: the refusal must come from the key, not from a store that
// has nothing to read or write.
class DiagInvalidValueKeyTest : public DiagValueTest,
                                public ::testing::WithParamInterface<SInvalidKeyCase> {};

TEST_P(DiagInvalidValueKeyTest, IsRefusedWithItsRecord) {
  // A default-made key has no output record behind it, so the operation has to notice this before
  // it reaches for the value.
  EXPECT_EQ(GetParam().fnCall(*m_ptrStore, SFbdValueKey()), 1);
  EXPECT_EQ(logDifference(m_objCapture.take(), {operationError(GetParam().strLogged)}), "");
}

// One case per getter and setter, since each operation writes its own name into the record. The
// getters share one rule on failure: the code becomes 2 and the payload stays as the caller passed
// it.
INSTANTIATE_TEST_SUITE_P(
    Operations, DiagInvalidValueKeyTest,
    ::testing::Values(SInvalidKeyCase{"GetNumeric",
                                      [](CFbdDiagDataApi& rStore, const SFbdValueKey& stKey) {
                                        // Starts with code 0 so that the 2 expected afterwards
                                        // must come from the call. The 1.0 is there to show that
                                        // the number isn't reset along with the code.
                                        SFbdNumericValue stValue = numericValue(0, 1.0);
                                        const int nResult =
                                            rStore.getNumericValByKey(stKey, stValue);
                                        EXPECT_EQ(stValue.nValid, 2);
                                        EXPECT_EQ(stValue.dValue, 1.0);
                                        return nResult;
                                      },
                                      "getNumericValByKey(): 无效的输入 stValueKey，返回失败！"},
                      SInvalidKeyCase{"SetNumeric",
                                      [](CFbdDiagDataApi& rStore, const SFbdValueKey& stKey) {
                                        return rStore.setNumericValByKey(stKey,
                                                                         numericValue(0, 1.0));
                                      },
                                      "setNumericValByKey(): 无效的输入 stValueKey，返回失败！"},
                      SInvalidKeyCase{"GetString",
                                      [](CFbdDiagDataApi& rStore, const SFbdValueKey& stKey) {
                                        SFbdStringValue stValue = stringValue(0, "kept");
                                        const int nResult =
                                            rStore.getStringValByKey(stKey, stValue);
                                        EXPECT_EQ(stValue.nValid, 2);
                                        EXPECT_EQ(stValue.strValue, "kept");
                                        return nResult;
                                      },
                                      "getStringValByKey(): 无效的输入 stValueKey，返回失败！"},
                      SInvalidKeyCase{"SetString",
                                      [](CFbdDiagDataApi& rStore, const SFbdValueKey& stKey) {
                                        return rStore.setStringValByKey(stKey, stringValue(0, "x"));
                                      },
                                      "setStringValByKey(): 无效的输入 stValueKey，返回失败！"},
                      SInvalidKeyCase{"GetAlarm",
                                      [](CFbdDiagDataApi& rStore, const SFbdValueKey& stKey) {
                                        // Two alarms go in, so a getter that cleared the list on
                                        // failure would be caught by the size check.
                                        SFbdAlarmValue stValue = alarms(0, 2);
                                        const int nResult = rStore.getAlarmValByKey(stKey, stValue);
                                        EXPECT_EQ(stValue.nValid, 2);
                                        EXPECT_EQ(stValue.vecAlarm.size(), 2u);
                                        return nResult;
                                      },
                                      "getAlarmValByKey(): 无效的输入 stValueKey，返回失败！"},
                      SInvalidKeyCase{"SetAlarm",
                                      [](CFbdDiagDataApi& rStore, const SFbdValueKey& stKey) {
                                        return rStore.setAlarmValByKey(stKey, alarms(0, 1));
                                      },
                                      "setAlarmValByKey(): 无效的输入 stValueKey，返回失败！"}),
    [](const ::testing::TestParamInfo<SInvalidKeyCase>& info) { return info.param.pszName; });

// The key itself is valid here, which sets this apart from the invalid-key cases: the failure
// comes from the record's empty boost::any, whose type() is void. The caller's 3.0 stays and its
// code turns from 0 to 2.
TEST_F(DiagValueTest, OutputWithoutValueReadsAsTypeVoid) {
  SFbdNumericValue stValue = numericValue(0, 3.0);
  EXPECT_EQ(m_ptrStore->getNumericValByKey(outputValueKey(1), stValue), 1);
  EXPECT_EQ(stValue.nValid, 2);
  EXPECT_EQ(stValue.dValue, 3.0);
  EXPECT_EQ(logDifference(
                m_objCapture.take(),
                {operationError("getNumericValByKey(): 类型不一致，key=[d.src.1],type=[void]")}),
            "");
}

TEST_F(DiagValueTest, SettersReplaceTheValueWhateverItsTypeAndGettersTakeOnlyTheirOwn) {
  const SFbdValueKey stKey = outputValueKey(1);
  ASSERT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(0, 2.5)), 0);
  // Stored over a number without any reset in between. The setter doesn't compare types, so the
  // output now holds a string value and the earlier 2.5 is gone.
  ASSERT_EQ(m_ptrStore->setStringValByKey(stKey, stringValue(5, "on")), 0);

  SFbdStringValue stText;
  ASSERT_EQ(m_ptrStore->getStringValByKey(stKey, stText), 0);
  EXPECT_EQ(stText.nValid, 5);
  EXPECT_EQ(stText.strValue, "on");
  SFbdNumericValue stNumber;
  // No conversion is tried: the getter fails on the type and logs the one that is held, "struct "
  // included.
  EXPECT_EQ(m_ptrStore->getNumericValByKey(stKey, stNumber), 1);
  EXPECT_EQ(
      logDifference(m_objCapture.take(),
                    {operationError("getNumericValByKey(): 类型不一致，key=[d.src.1],type=[struct "
                                    "tqx_app::app_fbd::SFbdStringValue]")}),
      "");

  // Switches back to a number, so the replacement is covered in both directions and the string
  // getter meets a mismatch too.
  ASSERT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(1, -7.0)), 0);
  // Overwrites the "on" from the earlier read. Finding "kept" afterwards shows that the failed
  // getter touched the code alone.
  stText.strValue = "kept";
  EXPECT_EQ(m_ptrStore->getStringValByKey(stKey, stText), 1);
  EXPECT_EQ(stText.nValid, 2);
  EXPECT_EQ(stText.strValue, "kept");
  EXPECT_EQ(
      logDifference(m_objCapture.take(),
                    {operationError("getStringValByKey(): 类型不一致，key=[d.src.1],type=[struct "
                                    "tqx_app::app_fbd::SFbdNumericValue]")}),
      "");
}

TEST_F(DiagValueTest, AlarmValuesAreCopiedWholeAndShareTheirMessages) {
  const SFbdValueKey stKey = outputValueKey(1);
  const SFbdAlarmValue stWritten = alarms(4, 2);
  ASSERT_EQ(m_ptrStore->setAlarmValByKey(stKey, stWritten), 0);
  SFbdAlarmValue stRead;
  ASSERT_EQ(m_ptrStore->getAlarmValByKey(stKey, stRead), 0);
  EXPECT_EQ(stRead.nValid, 4);
  ASSERT_EQ(stRead.vecAlarm.size(), 2u);
  // Compares addresses, not texts. Equal addresses mean that the handles were copied while the
  // message behind them is one object, so a change that deep-copied the messages would fail here
  // even with equal uuids.
  EXPECT_EQ(&stRead.vecAlarm[1].getUuidBase64(), &stWritten.vecAlarm[1].getUuidBase64());

  ASSERT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(0, 1.0)), 0);
  // stRead still holds code 4 and two alarms from the successful read. The failed one must turn
  // the code into 2 and keep the list, so callers have to look at the return value or the code,
  // not at whether the list is empty.
  EXPECT_EQ(m_ptrStore->getAlarmValByKey(stKey, stRead), 1);
  EXPECT_EQ(stRead.nValid, 2);
  EXPECT_EQ(stRead.vecAlarm.size(), 2u);
  EXPECT_EQ(
      logDifference(m_objCapture.take(),
                    {operationError("getAlarmValByKey(): 类型不一致，key=[d.src.1],type=[struct "
                                    "tqx_app::app_fbd::SFbdNumericValue]")}),
      "");
}

TEST_F(DiagValueTest, ValueOfAnotherTypeIsNamedInTheMismatchRecord) {
  // Written straight into the record, since the setters take just the three value types. It works
  // because the store and the fixture share the record.
  m_ptrOut2->objValue = 42;
  SFbdNumericValue stValue;
  EXPECT_EQ(m_ptrStore->getNumericValByKey(outputValueKey(2), stValue), 1);
  EXPECT_EQ(
      logDifference(m_objCapture.take(),
                    {operationError("getNumericValByKey(): 类型不一致，key=[d.src.2],type=[int]")}),
      "");
}

// These local types sit in the unnamed namespace, so their readable names must carry "(anonymous
// namespace)::". An unscoped and a scoped enum are both here because neither may get the "struct "
// prefix, while the union below must get it.
enum EnLocalMode { kLocalModeOn };
enum class EnLocalPhase { kFirst };
struct SLocalRecord {};
union ULocalWord {
  int nWhole;
  float fPart;
};

// The held type's name in the mismatch record: "struct " before a class or union type only.
TEST_F(DiagValueTest, MismatchRecordNamesEveryHeldTypeReadably) {
  // The strings depend on the toolchain: "char const*" and "std::__cxx11::basic_string" are the
  // spellings of the Itanium ABI demangler and of libstdc++, so another standard library would
  // need other expectations. The cast on "text" makes the held type a pointer instead of a
  // character array.
  const std::pair<boost::any, std::string> arrCases[] = {
      {SFbdAlarmValue(), "struct tqx_app::app_fbd::SFbdAlarmValue"},
      {1.5, "double"},
      {static_cast<const char*>("text"), "char const*"},
      {EnFbdAlarmStyle(), "tqx_app::app_fbd::EnFbdAlarmStyle"},
      {kLocalModeOn, "(anonymous namespace)::EnLocalMode"},
      {EnLocalPhase::kFirst, "(anonymous namespace)::EnLocalPhase"},
      {SLocalRecord(), "struct (anonymous namespace)::SLocalRecord"},
      {ULocalWord(), "struct (anonymous namespace)::ULocalWord"},
      {std::string("text"),
       "struct std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"},
  };
  const SFbdValueKey stKey = outputValueKey(1);
  // One key serves the whole loop, because it refers to the record and not to the value; replacing
  // objValue is enough to change what the getter finds. SCOPED_TRACE adds the expected type to a
  // failure message, which would otherwise not tell the passes apart.
  for (const auto& [objHeld, strType] : arrCases) {
    SCOPED_TRACE(strType);
    m_ptrOut1->objValue = objHeld;
    SFbdNumericValue stValue;
    EXPECT_EQ(m_ptrStore->getNumericValByKey(stKey, stValue), 1);
    EXPECT_EQ(
        logDifference(m_objCapture.take(),
                      {operationError("getNumericValByKey(): 类型不一致，key=[d.src.1],type=[" +
                                      strType + "]")}),
        "");
  }
}

TEST_F(DiagValueTest, ValuesAreSharedWithTheApplicationAndSurviveDeletion) {
  const SFbdValueKey stKey = outputValueKey(1);
  ASSERT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(0, 1.25)), 0);
  // Read from the record without the store. any_cast by value throws if the held type isn't
  // exactly SFbdNumericValue, so this also checks the type the setter stored.
  EXPECT_EQ(boost::any_cast<SFbdNumericValue>(m_ptrOut1->objValue).dValue, 1.25);

  // Takes the record out of the store's tables, while stKey and m_ptrOut1 still own it. That is
  // why a new lookup fails below but the old key goes on reading and writing.
  ASSERT_EQ(m_ptrStore->deleteAllDataByGroup(1), 0);
  SFbdValueKey stAgain;
  EXPECT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("d", "src", 1), stAgain), 1);
  EXPECT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(0, 8.0)), 0);
  SFbdNumericValue stRead;
  EXPECT_EQ(m_ptrStore->getNumericValByKey(stKey, stRead), 0);
  EXPECT_EQ(stRead.dValue, 8.0);
  EXPECT_EQ(boost::any_cast<SFbdNumericValue>(m_ptrOut1->objValue).dValue, 8.0);
  // The debug answer is built from what the store still lists, so the value 8.0 just written
  // through the old key must not appear in it.
  tqx_idlfile::SFBDDebugRequest stRequest;
  stRequest.set_sdiagramname("d");
  tqx_idlfile::SFBDDebugResponse stResponse;
  m_ptrStore->getDebugResponse(stRequest, stResponse);
  EXPECT_EQ(stResponse.vecblock_size(), 0);
}

// After a group was inserted anew, an application renews its old key from the key's own record.
// That key holds the old record's last share, and the lookup must not let go of it while it still
// reads the output key inside. The old record is the test's own object, and its release wipes it
// (as its destruction would), so a lookup that reads it after the release finds nothing valid.
TEST_F(DiagValueTest, KeyRenewedFromItsOwnRecordFindsTheNewRecord) {
  // Declared ahead of stKey, so the key is destroyed first: if it still holds the record when the
  // test returns, the deleter writes to an object that exists.
  SFbdModOutput objOldRecord;
  objOldRecord.stOutputKey = fbd_test::outputKey("r", "m", 1);
  SFbdValueKey stKey;
  {
    SFbdGroupData stOld;
    stOld.vecModInfo = {fbd_test::modInfo(2, "r", "m")};
    // The custom deleter resets the object instead of freeing it. A lookup that let go too early
    // would then read a default, invalid key and fail in a defined way, not read freed memory.
    stOld.vecModOutput = {boost::shared_ptr<SFbdModOutput>(
        &objOldRecord, [](SFbdModOutput* pRecord) { *pRecord = SFbdModOutput(); })};
    insertGroup(2, stOld);
  }
  ASSERT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("r", "m", 1), stKey), 0);
  // Drops the store's share. From here stKey is the last owner, which is the state the renewal
  // below needs.
  ASSERT_EQ(m_ptrStore->deleteAllDataByGroup(2), 0);
  const boost::shared_ptr<SFbdModOutput> ptrNewRecord =
      fbd_test::modOutput(fbd_test::outputKey("r", "m", 1));
  SFbdGroupData stNew;
  stNew.vecModInfo = {fbd_test::modInfo(2, "r", "m")};
  stNew.vecModOutput = {ptrNewRecord};
  insertGroup(2, stNew);

  // The first argument lies inside the record that the second one owns, so storing the new pointer
  // in stKey releases the object the first argument refers to. The lookup must be finished with
  // the output key by then, or keep the old record alive until it is.
  EXPECT_EQ(m_ptrStore->getValKeyByModOutput(stKey.ptrModOutput->stOutputKey, stKey), 0);
  EXPECT_EQ(stKey.ptrModOutput, ptrNewRecord);
  EXPECT_TRUE(stKey.bWritable);
  EXPECT_FALSE(objOldRecord.stOutputKey.isValid());  // released once the lookup was done
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

// Writers store numbers whose value is tied to their code; readers must only ever see such pairs,
// through the key and through the debug answer.
TEST_F(DiagValueTest, ConcurrentReadersSeeOnlyWholeWrittenValues) {
  const SFbdValueKey stKey = outputValueKey(1);
  // Gives the readers a matching pair from the start: code 0 and 0 * 0.5 = 0.0.
  ASSERT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(0, 0.0)), 0);
  std::vector<std::thread> vecThreads;
  for (int nWriter = 0; nWriter < 2; ++nWriter) {
    // Each thread gets its own copy of the key, but the copies share one record, so the writers
    // and readers do meet on the same value.
    vecThreads.emplace_back([this, stKey, nWriter] {
      for (int i = 1; i <= 200; ++i) {
        // The writers use separate ranges, 1 to 200 and 1001 to 1200. An even code goes in as a
        // number, an odd one as text: 1002 is stored with 501.0 and 1003 with "1003". The changing
        // type makes the readers meet the replacement of the held object as well as that of its
        // contents.
        const int nCode = nWriter * 1000 + i;
        if (i % 2 == 0) {
          m_ptrStore->setNumericValByKey(stKey, numericValue(nCode, nCode * 0.5));
        } else {
          m_ptrStore->setStringValByKey(stKey, stringValue(nCode, std::to_string(nCode)));
        }
      }
    });
  }
  // Sized before the readers start and never resized, with one element per reader, so the counters
  // need no lock.
  std::vector<int> vecTorn(2, 0);
  for (int nReader = 0; nReader < 2; ++nReader) {
    vecThreads.emplace_back([this, stKey, nReader, &vecTorn] {
      for (int i = 0; i < 200; ++i) {
        SFbdNumericValue stNumber;
        // A nonzero result just means that the other type was held at that moment, so it isn't
        // counted. The exact comparison is fine because halving these small integers is exact in a
        // double; a mismatch means a code from one write and a number from another.
        if (m_ptrStore->getNumericValByKey(stKey, stNumber) == 0 &&
            stNumber.dValue != stNumber.nValid * 0.5) {
          ++vecTorn[nReader];
        }
        SFbdStringValue stText;
        if (m_ptrStore->getStringValByKey(stKey, stText) == 0 &&
            stText.strValue != std::to_string(stText.nValid)) {
          ++vecTorn[nReader];
        }
      }
    });
  }
  // All threads must have ended before vecTorn is read, and before the test returns, since they
  // use vecTorn and the fixture by reference.
  for (std::thread& objThread : vecThreads) objThread.join();
  EXPECT_EQ(vecTorn, std::vector<int>(2, 0));
}

// ---- the debug answer ----

tqx_idlfile::SFBDDebugRequest request(int nGroupId, const std::string& strDiagram) {
  tqx_idlfile::SFBDDebugRequest stRequest;
  stRequest.set_ngroupid(nGroupId);
  stRequest.set_sdiagramname(strDiagram);
  return stRequest;
}

// Each block as "instance/port/value/valid".
std::vector<std::string> blocksOf(const tqx_idlfile::SFBDDebugResponse& stResponse) {
  // Keeps the order of the response, so comparing the whole list checks order and count along with
  // the contents. An output 1 of "src" holding 2.5 with code 0 becomes "src/1/2.5/0".
  std::vector<std::string> vecBlocks;
  for (const tqx_idlfile::SFBDDebugData& stBlock : stResponse.vecblock()) {
    vecBlocks.push_back(stBlock.sinstancename() + "/" + std::to_string(stBlock.noutportindex()) +
                        "/" + stBlock.svalue() + "/" + std::to_string(stBlock.nvalid()));
  }
  return vecBlocks;
}

TEST_F(DiagValueTest, DebugAnswerForADiagramWithoutOutputsEchoesTheRequestOnly) {
  tqx_idlfile::SFBDDebugResponse stResponse;
  // An unknown diagram is no error: the call returns 0 and logs nothing, so a client tells this
  // case by the empty block list.
  EXPECT_EQ(m_ptrStore->getDebugResponse(request(4, "none"), stResponse), 0);
  EXPECT_EQ(stResponse.ngroupid(), 4);
  EXPECT_EQ(stResponse.sdiagramname(), "none");
  EXPECT_EQ(stResponse.vecblock_size(), 0);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(DiagValueTest, DebugAnswerListsTheDiagramsOutputsOfEveryGroupInStoredOrder) {
  // Group 2 adds outputs of "d" whose keys order before and after group 1's.
  SFbdGroupData stMore;
  stMore.vecModInfo = {fbd_test::modInfo(2, "d", "late")};
  // Stored as zz before aa on purpose: the answer must follow the order of insertion, and one
  // sorted by key would put aa first. The output of "other" must stay out, though its instance
  // name and port equal those of an output of "d".
  stMore.vecModOutput = {fbd_test::modOutput(fbd_test::outputKey("d", "zz", 3)),
                         fbd_test::modOutput(fbd_test::outputKey("d", "aa", 1)),
                         fbd_test::modOutput(fbd_test::outputKey("other", "src", 1))};
  insertGroup(2, stMore);
  ASSERT_EQ(m_ptrStore->setNumericValByKey(outputValueKey(1), numericValue(0, 2.5)), 0);
  ASSERT_EQ(m_ptrStore->setStringValByKey(outputValueKey(2), stringValue(3, "run")), 0);
  SFbdValueKey stKey;
  ASSERT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("d", "zz", 3), stKey), 0);
  ASSERT_EQ(m_ptrStore->setNumericValByKey(stKey, numericValue(1, 10.0)), 0);
  ASSERT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("d", "aa", 1), stKey), 0);
  // An alarm value with an empty list is still a set value: it is answered as "0 , null" with its
  // own code 0, not as unknown.
  ASSERT_EQ(m_ptrStore->setAlarmValByKey(stKey, alarms(0, 0)), 0);

  tqx_idlfile::SFBDDebugResponse stResponse;
  // No group 9 was inserted, yet the outputs of groups 1 and 2 are listed. The group number is
  // echoed in the header and doesn't select anything; the diagram name does.
  EXPECT_EQ(m_ptrStore->getDebugResponse(request(9, "d"), stResponse), 0);
  EXPECT_EQ(stResponse.ngroupid(), 9);
  EXPECT_EQ(stResponse.sdiagramname(), "d");
  EXPECT_EQ(blocksOf(stResponse), (std::vector<std::string>{"src/1/2.5/0", "src/2/run/3",
                                                            "zz/3/10/1", "aa/1/0 , null/0"}));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(DiagValueTest, TwoRequestsIntoOneResponseKeepBothAndTheSecondsHeader) {
  // Carries outputs alone, without module infos, which is enough for the debug answer to find
  // diagram "e".
  SFbdGroupData stMore;
  stMore.vecModOutput = {fbd_test::modOutput(fbd_test::outputKey("e", "x", 1))};
  insertGroup(2, stMore);
  ASSERT_EQ(m_ptrStore->setNumericValByKey(outputValueKey(1), numericValue(0, 1.0)), 0);
  ASSERT_EQ(m_ptrStore->setNumericValByKey(outputValueKey(2), numericValue(0, 2.0)), 0);
  SFbdValueKey stKey;
  ASSERT_EQ(m_ptrStore->getValKeyByModOutput(fbd_test::outputKey("e", "x", 1), stKey), 0);
  ASSERT_EQ(m_ptrStore->setStringValByKey(stKey, stringValue(1, "e")), 0);

  tqx_idlfile::SFBDDebugResponse stResponse;
  m_ptrStore->getDebugResponse(request(1, "d"), stResponse);
  // The response isn't cleared between the calls. Group and diagram name are overwritten by the
  // second request, while its block is appended after the two of the first, so a caller who wants
  // one diagram must pass a fresh response.
  m_ptrStore->getDebugResponse(request(2, "e"), stResponse);
  EXPECT_EQ(stResponse.ngroupid(), 2);
  EXPECT_EQ(stResponse.sdiagramname(), "e");
  EXPECT_EQ(blocksOf(stResponse), (std::vector<std::string>{"src/1/1/0", "src/2/2/0", "x/1/e/1"}));
}

// An application that sets a comma-decimal LC_NUMERIC still answers with "." in its numbers.
TEST_F(DiagValueTest, DebugAnswerWritesNumbersWithAPointInACommaDecimalLocale) {
  std::string strWhyMissing;
  const std::string strName = fbd_test::numericLocale("de_DE", ",", strWhyMissing);
  // The locale may not be installed on the machine; the test is then skipped with the reason
  // instead of passing without having tested anything.
  if (strName.empty()) GTEST_SKIP() << strWhyMissing;
  ASSERT_EQ(m_ptrStore->setNumericValByKey(outputValueKey(1), numericValue(0, 2.5)), 0);
  // Both numbers are exact in binary, so rounding can't blur the expected text. The one above a
  // thousand would also reveal a digit grouping taken from the locale.
  ASSERT_EQ(m_ptrStore->setNumericValByKey(outputValueKey(2), numericValue(1, -1234.125)), 0);
  // Must be in force while the answer is built, as that is when the numbers become text. Without
  // the check below, a locale that failed to take effect would let the test pass under a
  // point-decimal one.
  fbd_test::CNumericLocaleScope objScope(strName);
  ASSERT_TRUE(objScope.isSet());
  tqx_idlfile::SFBDDebugResponse stResponse;
  m_ptrStore->getDebugResponse(request(1, "d"), stResponse);
  EXPECT_EQ(blocksOf(stResponse), (std::vector<std::string>{"src/1/2.5/0", "src/2/-1234.125/1"}));
}

// Output 1 is left without a value while output 2 has one. The unset output still gets its block,
// in its place, and doesn't stop the ones behind it; its code 2 is the same that a failed getter
// reports.
TEST_F(DiagValueTest, UnsetValueIsAnsweredAsUnknownWithCodeTwo) {
  ASSERT_EQ(m_ptrStore->setNumericValByKey(outputValueKey(2), numericValue(0, 0.5)), 0);
  tqx_idlfile::SFBDDebugResponse stResponse;
  m_ptrStore->getDebugResponse(request(1, "d"), stResponse);
  EXPECT_EQ(blocksOf(stResponse), (std::vector<std::string>{"src/1/unknown/2", "src/2/0.5/0"}));
  // One record for the one unset output. It must come from getValueString, the name operationError
  // cuts from the text, and not from getDebugResponse that was called here.
  EXPECT_EQ(logDifference(m_objCapture.take(),
                          {operationError("getValueString()： 未知数据类型，检查程序！")}),
            "");
}

}  // namespace
