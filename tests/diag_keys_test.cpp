// Diagnostic keys (order, equality, validity, text) and the diagnostic records' fixed parts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "app_fbd/FbdDiagDataStruct.h"

namespace {

using tqx_app::app_fbd::SFbdGroupInfo;
using tqx_app::app_fbd::SFbdModInfo;
using tqx_app::app_fbd::SFbdModInput;
using tqx_app::app_fbd::SFbdModInputKey;
using tqx_app::app_fbd::SFbdModKey;
using tqx_app::app_fbd::SFbdModOutput;
using tqx_app::app_fbd::SFbdModOutputKey;
using tqx_app::app_fbd::SFbdModProperty;
using tqx_app::app_fbd::SFbdModPropKey;

// Checks how the diagnostic keys compare, validate and print, and which bytes a default group
// record holds, without a store or a database. Small builders turn plain names and numbers into
// keys; those for ports and properties go through modKey, so the diagram and instance are filled
// in the same way for each kind. One table of ordered pairs drives the comparisons and case tables
// drive isValid(), while direct calls cover text, defaults and the diagram name of each record.
// The tests share nothing that changes, so their order does not matter.
SFbdModKey modKey(const std::string& strDiagram, const std::string& strInstance) {
  SFbdModKey stKey;
  stKey.strDiagramName = strDiagram;
  stKey.strInstanceName = strInstance;
  return stKey;
}
SFbdModOutputKey outputKey(const std::string& strDiagram, const std::string& strInstance,
                           int nPort) {
  // The port is stored as given, zero and negative values included, because the order and validity
  // tests need keys that isValid() refuses.
  SFbdModOutputKey stKey;
  stKey.nOutPortIndex = nPort;
  stKey.stModKey = modKey(strDiagram, strInstance);
  return stKey;
}
SFbdModInputKey inputKey(const std::string& strDiagram, const std::string& strInstance, int nPort) {
  SFbdModInputKey stKey;
  stKey.nInPortIndex = nPort;
  stKey.stModKey = modKey(strDiagram, strInstance);
  return stKey;
}
SFbdModPropKey propKey(const std::string& strDiagram, const std::string& strInstance,
                       const std::string& strProp) {
  SFbdModPropKey stKey;
  stKey.strPropName = strProp;
  stKey.stModKey = modKey(strDiagram, strInstance);
  return stKey;
}

// (diagram, instance, port or property) of two keys; the first orders strictly before the second.
struct SOrderedPair {
  const char* szDiagramA;
  const char* szInstanceA;
  // Serves as output port and as input port, so one row tests both key types.
  int nPortA;
  // Used by the property keys alone, in place of the port.
  const char* szPropA;
  const char* szDiagramB;
  const char* szInstanceB;
  int nPortB;
  const char* szPropB;
};

// Side A must be the lesser for output, input and property keys alike. Where both modules match,
// the ports and the names must therefore both ascend, as 2 < 10 and "p2" < "p3" do in the first
// row. Where they differ, the later parts may descend, as 9 against 1 does, to show that they do
// not decide. The "~" row needs bytes compared as unsigned: 0x7E is below 0xE7, but a signed char
// would make 0xE7 negative and turn the order round.
const std::vector<SOrderedPair> g_vecOrderedPairs = {
    {"d", "m", 2, "p2", "d", "m", 10, "p3"},          // ports numerically, names by bytes
    {"d", "m", -1, "", "d", "m", 0, "a"},             // -1 before 0; empty name first
    {"d", "m", -1, "p", "d", "m", 1, "q"},            // same names, ports -1 and 1
    {"B", "m", 1, "p", "a", "m", 1, "p"},             // upper case before lower case
    {"a", "m", 1, "p", "aa", "m", 1, "p"},            // a proper prefix first
    {"~", "m", 1, "p", "\xE7\xBB\x84", "m", 1, "p"},  // ASCII before a multi-byte character
    {"a", "b.c", 1, "p", "a.b", "c", 1, "p"},         // same text "a.b.c", different keys
    {"a", "z", 9, "z", "b", "a", 1, "a"},             // the diagram decides before the instance
    {"d", "a", 9, "z", "d", "b", 1, "a"},             // the instance decides before the port
    {"d", "m", INT_MIN, "A", "d", "m", INT_MAX, "a"},
};

TEST(DiagKeyOrderTest, EveryKeyOrdersByDiagramInstanceThenPortOrName) {
  for (const SOrderedPair& stPair : g_vecOrderedPairs) {
    SCOPED_TRACE(std::string(stPair.szDiagramA) + "/" + stPair.szInstanceA + "/" +
                 std::to_string(stPair.nPortA) + " < " + stPair.szDiagramB + "/" +
                 stPair.szInstanceB + "/" + std::to_string(stPair.nPortB));
    const SFbdModOutputKey stOutA = outputKey(stPair.szDiagramA, stPair.szInstanceA, stPair.nPortA);
    const SFbdModOutputKey stOutB = outputKey(stPair.szDiagramB, stPair.szInstanceB, stPair.nPortB);
    // Both directions are checked, because a strict order needs A < B to hold and B < A to fail; a
    // comparison of each field on its own could claim both for "a"/"z"/9 and "b"/"a"/1.
    EXPECT_TRUE(stOutA < stOutB);
    EXPECT_FALSE(stOutB < stOutA);
    EXPECT_FALSE(stOutA == stOutB);
    EXPECT_FALSE(stOutB == stOutA);

    const SFbdModInputKey stInA = inputKey(stPair.szDiagramA, stPair.szInstanceA, stPair.nPortA);
    const SFbdModInputKey stInB = inputKey(stPair.szDiagramB, stPair.szInstanceB, stPair.nPortB);
    EXPECT_TRUE(stInA < stInB);
    EXPECT_FALSE(stInB < stInA);

    const SFbdModPropKey stPropA = propKey(stPair.szDiagramA, stPair.szInstanceA, stPair.szPropA);
    const SFbdModPropKey stPropB = propKey(stPair.szDiagramB, stPair.szInstanceB, stPair.szPropB);
    EXPECT_TRUE(stPropA < stPropB);
    EXPECT_FALSE(stPropB < stPropA);

    const SFbdModKey& stModA = stOutA.stModKey;
    const SFbdModKey& stModB = stOutB.stModKey;
    // The std::string wrapping makes == compare characters; on two const char pointers it would
    // compare addresses. For "d"/"m" with ports 2 and 10 this is true, so the module keys must be
    // equal with neither less, although the port keys around them differ.
    const bool bSameModule = std::string(stPair.szDiagramA) == stPair.szDiagramB &&
                             std::string(stPair.szInstanceA) == stPair.szInstanceB;
    EXPECT_EQ(stModA == stModB, bSameModule);
    EXPECT_EQ(stModA < stModB, !bSameModule);
    EXPECT_FALSE(stModB < stModA);
  }
}

// Ordered containers take two keys as the same when neither is less than the other. Each side is
// built separately here, so the result has to come from the contents.
TEST(DiagKeyOrderTest, EqualKeysAreNeitherLess) {
  const SFbdModOutputKey stOutA = outputKey("d", "m", 3);
  const SFbdModOutputKey stOutB = outputKey("d", "m", 3);
  EXPECT_TRUE(stOutA == stOutB);
  EXPECT_FALSE(stOutA < stOutB);
  EXPECT_FALSE(stOutB < stOutA);
  EXPECT_FALSE(inputKey("d", "m", 3) < inputKey("d", "m", 3));
  EXPECT_FALSE(propKey("d", "m", "p") < propKey("d", "m", "p"));
  EXPECT_TRUE(modKey("d", "m") == modKey("d", "m"));
  EXPECT_FALSE(modKey("d", "m") < modKey("d", "m"));
}

TEST(DiagKeyValidityTest, PortKeysNeedBothNamesAndAPortAboveZero) {
  struct SCase {
    const char* szDiagram;
    const char* szInstance;
    int nPort;
    bool bValid;
  };
  // A refused row breaks one condition, except the last, which has both names empty. Dropping the
  // check of the port or of either name thus fails on a row of its own; port 1 is the lowest
  // accepted value and 0 the highest refused.
  const SCase arrCases[] = {
      {"d", "m", 1, true},   {"d", "m", INT_MAX, true},  {"d", "m", 0, false},
      {"d", "m", -1, false}, {"d", "m", INT_MIN, false}, {"", "m", 1, false},
      {"d", "", 1, false},   {"", "", 1, false},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(std::string(stCase.szDiagram) + "/" + stCase.szInstance + "/" +
                 std::to_string(stCase.nPort));
    EXPECT_EQ(outputKey(stCase.szDiagram, stCase.szInstance, stCase.nPort).isValid(),
              stCase.bValid);
    EXPECT_EQ(inputKey(stCase.szDiagram, stCase.szInstance, stCase.nPort).isValid(), stCase.bValid);
  }
  // A key that was declared but not filled in fails on its port, -1, as well as on its names.
  EXPECT_FALSE(SFbdModOutputKey().isValid());
}

TEST(DiagKeyValidityTest, ModuleAndPropertyKeysNeedEveryName) {
  struct SCase {
    const char* szDiagram;
    const char* szInstance;
    const char* szProp;
    bool bModuleValid;
    bool bPropValid;
  };
  // The second row separates the two key types: "d"/"m" is a complete module key, but with an
  // empty property name the property key is refused. A bad module part makes the property key
  // invalid too.
  const SCase arrCases[] = {
      {"d", "m", "p", true, true},  {"d", "m", "", true, false}, {"", "m", "p", false, false},
      {"d", "", "p", false, false}, {"", "", "", false, false},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(std::string(stCase.szDiagram) + "/" + stCase.szInstance + "/" + stCase.szProp);
    EXPECT_EQ(modKey(stCase.szDiagram, stCase.szInstance).isValid(), stCase.bModuleValid);
    EXPECT_EQ(propKey(stCase.szDiagram, stCase.szInstance, stCase.szProp).isValid(),
              stCase.bPropValid);
  }
}

TEST(DiagKeyTextTest, PartsJoinedByPointsWithoutEscaping) {
  // Empty parts keep their separators: two empty names and port -1 give "" + "." + "" + "." +
  // "-1".
  EXPECT_EQ(SFbdModOutputKey().toString(), "..-1");
  EXPECT_EQ(SFbdModKey().toString(), ".");
  EXPECT_EQ(modKey("图1", "与门2").toString(), "图1.与门2");
  EXPECT_EQ(outputKey("d", "m", 12).toString(), "d.m.12");
  // INT_MIN has no positive counterpart in int, so a conversion that negated the number first
  // would overflow here.
  EXPECT_EQ(outputKey("d", "m", INT_MIN).toString(), "d.m.-2147483648");
  EXPECT_EQ(inputKey("d", "m", -3).toString(), "d.m.-3");
  EXPECT_EQ(inputKey("d", "m", 7).toString(), "d.m.7");
  EXPECT_EQ(propKey("d", "m", "周期").toString(), "d.m.周期");
  EXPECT_EQ(propKey("d", "m", "").toString(), "d.m.");
  // The text is for log records only: two different keys may read alike.
  EXPECT_EQ(outputKey("a.b", "c", 1).toString(), outputKey("a", "b.c", 1).toString());
}

TEST(DiagKeyDefaultsTest, OutputKeyHasPortMinusOneAndEmptyNames) {
  const SFbdModOutputKey stKey;
  EXPECT_EQ(stKey.nOutPortIndex, -1);
  EXPECT_TRUE(stKey.stModKey.strDiagramName.empty());
  EXPECT_TRUE(stKey.stModKey.strInstanceName.empty());
}

TEST(DiagRecordTest, DiagramNameComesFromTheRecordsOwnKey) {
  SFbdModInfo stInfo;
  stInfo.stModKey = modKey("info", "m");
  SFbdModInput stInput;
  stInput.stInputKey = inputKey("input", "m", 1);
  // An input holds two keys. This one names the output it is wired to and gets a diagram name of
  // its own, so that reading the wrong key would return "wired" instead of "input".
  stInput.stSrcOutputKey = outputKey("wired", "m", 1);
  SFbdModOutput stOutput;
  stOutput.stOutputKey = outputKey("output", "m", 1);
  SFbdModProperty stProperty;
  stProperty.stPropertyKey = propKey("property", "m", "p");
  EXPECT_EQ(stInfo.getDiagramName(), "info");
  EXPECT_EQ(stInput.getDiagramName(), "input");
  EXPECT_EQ(stOutput.getDiagramName(), "output");
  EXPECT_EQ(stProperty.getDiagramName(), "property");
}

TEST(GroupRecordTest, DefaultRecordMatchesTheTableLayoutByteForByte) {
  std::vector<unsigned char> vecExpected;
  // An integer of -1 has all its bits set, so each integer column that defaults to -1 shows as
  // four 0xFF bytes. The runs add up to 4 + 192 + 12 + 32 + 8 = 248 bytes.
  vecExpected.insert(vecExpected.end(), 4, 0xFF);    // Id
  vecExpected.insert(vecExpected.end(), 192, 0x00);  // Name, Desc
  vecExpected.insert(vecExpected.end(), 12, 0xFF);   // BusinessType and two columns
  vecExpected.insert(vecExpected.end(), 32, 0x00);   // a text column
  vecExpected.insert(vecExpected.end(), 8, 0xFF);    // two columns
  // Has to stop the test on a mismatch, because the loop below indexes vecExpected up to the size
  // of the record.
  ASSERT_EQ(vecExpected.size(), sizeof(SFbdGroupInfo));

  // Built over a buffer of another pattern, so no byte passes by chance.
  alignas(SFbdGroupInfo) unsigned char arrStorage[sizeof(SFbdGroupInfo)];
  std::memset(arrStorage, 0x5A, sizeof(arrStorage));
  // Written without parentheses, so a member that the record fails to initialise keeps 0x5A and is
  // caught. SFbdGroupInfo() could zero the whole storage first and hide a forgotten text column.
  const SFbdGroupInfo* pInfo = new (arrStorage) SFbdGroupInfo;
  const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pInfo);
  for (size_t nOffset = 0; nOffset < sizeof(SFbdGroupInfo); ++nOffset) {
    EXPECT_EQ(pBytes[nOffset], vecExpected[nOffset]) << "offset " << nOffset;
  }
}

}  // namespace
