// The alarm table tells uuids apart exactly as their texts differ, byte for byte, whatever their
// shape: the canonical base64 text of 16 bytes and the 8-4-4-4-12 hexadecimal text (which the table
// keeps decoded), the near misses of both (other padding bits, other letter case, no padding,
// another alphabet), and any other text. By text and by handle, for every query and update.
#include <log4cplus/loglevel.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "alarm_client/AlarmUuidKey.h"
#include "support/AlarmTableFixture.h"

namespace {

using fbd_test::CAlarmTableTest;
using fbd_test::CLogCapture;
using tqx_app::app_fbd::CAlarmDataMng;
using tqx_app::app_fbd::SFbdAlarmInfo;
using TAlarmMsg = tqx_idlfile::SAlmInfoToAlmClt;

const std::string kBase64 = "q83vASNFZ4mrze8BI0VniQ==";  // the bytes ab cd ef 01 23 45 67 89 twice
const std::string kHexLower = "abcdef01-2345-6789-abcd-ef0123456789";  // the same 16 bytes
const std::string kHexUpper = "ABCDEF01-2345-6789-ABCD-EF0123456789";

// One alarm of uuid strUuid in state nState, whose content tells which one it is.
void addOne(CAlarmDataMng& objTable, const std::string& strUuid, const std::string& strContent,
            int nState = 0) {
  tqx_idlfile::SAlmCltAddAlm stMsg;
  TAlarmMsg& rAlm = *stMsg.add_alm_info();
  rAlm.set_uuid_base64(strUuid);
  rAlm.set_content(strContent);
  rAlm.set_key_id_tag("station.bay.dev");
  rAlm.set_alm_type(1);
  rAlm.set_domain_id(1);
  rAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nState));
  objTable.addAlarm(stMsg);
}

// The content of the alarm that strUuid finds, or "none".
std::string contentOf(const CAlarmDataMng& objTable, const std::string& strUuid) {
  SFbdAlarmInfo stAlarm;
  return objTable.getAlarmByUuid(strUuid, stAlarm) == 0 ? stAlarm.getContent() : "none";
}

// A handle over a message of the application's own, with only the uuid set.
SFbdAlarmInfo ownHandle(const std::string& strUuid) {
  const boost::shared_ptr<TAlarmMsg> ptrAlm = boost::make_shared<TAlarmMsg>();
  ptrAlm->set_uuid_base64(strUuid);
  return SFbdAlarmInfo(ptrAlm);
}

struct SUuidPair {
  const char* pszCase;
  std::string strStored;
  std::string strAsked;
  bool bSame;
};

const SUuidPair kUuidPairs[] = {
    {"canonical base64", kBase64, kBase64, true},
    {"base64, unused bits set: the same bytes", kBase64, "q83vASNFZ4mrze8BI0VniR==", false},
    {"base64 without padding", kBase64, "q83vASNFZ4mrze8BI0VniQ", false},
    {"base64 with one '='", kBase64, "q83vASNFZ4mrze8BI0VniQ=", false},
    {"base64, one letter of the other case", kBase64, "Q83vASNFZ4mrze8BI0VniQ==", false},
    {"base64 '+' and '/' against the URL alphabet",
     "+/+/ASNFZ4mrze8BI0VniQ==", "-_-_ASNFZ4mrze8BI0VniQ==", false},
    {"base64 and hexadecimal of the same bytes", kBase64, kHexLower, false},
    {"lower-case hexadecimal", kHexLower, kHexLower, true},
    {"upper-case hexadecimal", kHexUpper, kHexUpper, true},
    {"hexadecimal of the two cases", kHexLower, kHexUpper, false},
    {"hexadecimal of mixed case", kHexLower, "abcdef01-2345-6789-ABCD-ef0123456789", false},
    {"mixed case against upper case", kHexUpper, "abcdef01-2345-6789-ABCD-EF0123456789", false},
    {"mixed-case hexadecimal", "abcdef01-2345-6789-ABCD-ef0123456789",
     "abcdef01-2345-6789-ABCD-ef0123456789", true},
    {"hexadecimal of digits only", "01234567-8901-2345-6789-012345678901",
     "01234567-8901-2345-6789-012345678901", true},
    {"hexadecimal without '-'", kHexLower, "abcdef0123456789abcdef0123456789", false},
    {"hexadecimal in braces", kHexLower, "{abcdef01-2345-6789-abcd-ef0123456789}", false},
    {"hexadecimal with a '-' moved", kHexLower, "abcdef0-12345-6789-abcd-ef0123456789", false},
    {"a text of 24 characters outside the alphabet",
     "q83vASNFZ4mrze8BI0Vn.Q==", "q83vASNFZ4mrze8BI0Vn.Q==", true},
    {"short texts", "a", "a", true},
    {"a text and its prefix", "alarm-12", "alarm-1", false},
    {"the empty uuid", "", "", true},
    {"the empty uuid and a space", "", " ", false},
    {"a NUL byte inside", std::string("a\0b", 3), std::string("a\0b", 3), true},
    {"a NUL byte against the text before it", std::string("a\0b", 3), "a", false},
};

// For each pair on a table of its own: the stored alarm is found by the asked text exactly when
// the texts are equal, by text and by a handle over a message of the application's own; an alarm
// of the asked text is refused exactly then; two texts that differ stay two alarms, each found,
// confirmed and released by its own text only.
TEST(AlarmTableUuidTest, TwoUuidTextsAreOneAlarmExactlyWhenTheyAreEqual) {
  CLogCapture objCapture;
  for (const SUuidPair& stPair : kUuidPairs) {
    SCOPED_TRACE(stPair.pszCase);
    CAlarmDataMng objTable;
    addOne(objTable, stPair.strStored, "stored", 2);  // a return state: marked returned itself
    EXPECT_EQ(contentOf(objTable, stPair.strAsked), stPair.bSame ? "stored" : "none");
    EXPECT_EQ(objTable.isAlarmReturned(ownHandle(stPair.strAsked)), stPair.bSame);
    EXPECT_EQ(objTable.isAlarmDeleted(ownHandle(stPair.strAsked)), !stPair.bSame);

    objCapture.clear();
    addOne(objTable, stPair.strAsked, "asked");
    const std::vector<fbd_test::SCapturedRecord> vecRecords = objCapture.records();
    if (stPair.bSame) {
      ASSERT_EQ(vecRecords.size(), 1u);
      EXPECT_EQ(vecRecords[0].nLevel, log4cplus::ERROR_LOG_LEVEL);
      EXPECT_EQ(vecRecords[0].strText.rfind("addAlarm(): 插入失败，非预期！", 0), 0u);
      EXPECT_EQ(contentOf(objTable, stPair.strAsked), "stored");
      continue;
    }
    EXPECT_TRUE(vecRecords.empty());
    EXPECT_EQ(contentOf(objTable, stPair.strStored), "stored");
    EXPECT_EQ(contentOf(objTable, stPair.strAsked), "asked");
    EXPECT_TRUE(objTable.isAlarmReturned(ownHandle(stPair.strStored)));
    EXPECT_FALSE(objTable.isAlarmReturned(ownHandle(stPair.strAsked)));

    tqx_idlfile::SAlmCltCfmAlm stConfirm;
    stConfirm.add_uuid_base64(stPair.strAsked);
    stConfirm.add_time_stamp(0);
    stConfirm.add_key_id_tag("");
    objCapture.clear();
    objTable.cfmAlarm(stConfirm);
    EXPECT_EQ(fbd_test::logDifference(objCapture, {}), "");
    SFbdAlarmInfo stStored;
    SFbdAlarmInfo stAsked;
    ASSERT_EQ(objTable.getAlarmByUuid(stPair.strStored, stStored), 0);
    ASSERT_EQ(objTable.getAlarmByUuid(stPair.strAsked, stAsked), 0);
    EXPECT_FALSE(objTable.isAlarmConfirmed(stStored));
    EXPECT_TRUE(objTable.isAlarmConfirmed(stAsked));

    tqx_idlfile::SAlmCltReleaseAlm stRelease;
    stRelease.add_uuid_base64(stPair.strAsked);
    objTable.releaseAlarm(stRelease);
    EXPECT_EQ(contentOf(objTable, stPair.strStored), "stored");
    EXPECT_EQ(contentOf(objTable, stPair.strAsked), "none");
    EXPECT_TRUE(objTable.isAlarmReturned(stStored));
    EXPECT_TRUE(objTable.isAlarmDeleted(stAsked));
  }
}

// Every digit value at every place of a canonical text, in both decoded forms: each text is an
// alarm of its own that only it finds. A base64 text whose last digit sets unused bits is no
// canonical text, and a hexadecimal letter of the other case makes a text of mixed case: they are
// kept as texts, and still apart from all the others.
TEST(AlarmTableUuidTest, EveryDigitAtEveryPlaceMakesAnotherAlarm) {
  const std::string strBase64Digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string strHexDigits = "0123456789abcdefABCDEF";
  std::set<std::string> setUuids;
  for (std::size_t nPlace = 0; nPlace < 22; ++nPlace) {
    for (const char chDigit : strBase64Digits) {
      std::string strUuid = kBase64;
      strUuid[nPlace] = chDigit;
      setUuids.insert(strUuid);
    }
  }
  for (std::size_t nPlace = 0; nPlace < kHexLower.size(); ++nPlace) {
    if (kHexLower[nPlace] == '-') continue;
    for (const char chDigit : strHexDigits) {
      for (std::string strUuid : {kHexLower, kHexUpper}) {
        strUuid[nPlace] = chDigit;
        setUuids.insert(strUuid);
      }
    }
  }
  CLogCapture objCapture;
  CAlarmDataMng objTable;
  for (const std::string& strUuid : setUuids) addOne(objTable, strUuid, strUuid);
  EXPECT_EQ(fbd_test::logDifference(objCapture, {}), "");  // no uuid was refused as known
  for (const std::string& strUuid : setUuids) EXPECT_EQ(contentOf(objTable, strUuid), strUuid);

  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  objTable.getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stLast);
  EXPECT_EQ(vecAlarms.size(), setUuids.size());
}

// The key of a text in a decoded form holds the 16 bytes that the text spells, first byte highest:
// so two canonical texts of one form give one key only when they spell the same bytes, which they
// then do in the same characters. Random bytes, spelled by a plain encoder of each form.
TEST(AlarmUuidKeyTest, DecodedFormsKeepTheSixteenBytesTheySpell) {
  using tqx_app::app_fbd::EnUuidForm;
  const char szBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto base64Of = [&](const unsigned char(&arrBytes)[16]) {
    std::string strText;
    for (std::size_t i = 0; i < 16; i += 3) {
      const unsigned nTriple = (arrBytes[i] << 16) | (i + 1 < 16 ? arrBytes[i + 1] << 8 : 0) |
                               (i + 2 < 16 ? arrBytes[i + 2] : 0);
      for (int nShift = 18; nShift >= 0; nShift -= 6) strText += szBase64[(nTriple >> nShift) & 63];
    }
    return strText.substr(0, 22) + "==";
  };
  const auto hexOf = [](const unsigned char(&arrBytes)[16], const char* pszDigits) {
    std::string strText;
    for (std::size_t i = 0; i < 16; ++i) {
      if (i == 4 || i == 6 || i == 8 || i == 10) strText += '-';
      strText += pszDigits[arrBytes[i] >> 4];
      strText += pszDigits[arrBytes[i] & 15];
    }
    return strText;
  };
  std::mt19937_64 objRandom(11);
  for (int nSample = 0; nSample < 2000; ++nSample) {
    unsigned char arrBytes[16];
    for (unsigned char& nByte : arrBytes) nByte = static_cast<unsigned char>(objRandom());
    std::uint64_t nHigh = 0;
    std::uint64_t nLow = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      nHigh = (nHigh << 8) | arrBytes[i];
      nLow = (nLow << 8) | arrBytes[8 + i];
    }
    const struct {
      std::string strText;
      EnUuidForm enForm;
    } arrTexts[] = {
        {base64Of(arrBytes), EnUuidForm::kBase64},
        {hexOf(arrBytes, "0123456789abcdef"), EnUuidForm::kHexLower},
    };
    for (const auto& stText : arrTexts) {
      const tqx_app::app_fbd::SUuidKey stKey = tqx_app::app_fbd::makeUuidKey(stText.strText);
      ASSERT_EQ(stKey.enForm, stText.enForm) << stText.strText;
      EXPECT_EQ(stKey.stWords.nHigh, nHigh) << stText.strText;
      EXPECT_EQ(stKey.stWords.nLow, nLow) << stText.strText;
    }
    // Upper case: the same bytes in a form of their own, unless no digit is a letter.
    const std::string strUpper = hexOf(arrBytes, "0123456789ABCDEF");
    const tqx_app::app_fbd::SUuidKey stUpper = tqx_app::app_fbd::makeUuidKey(strUpper);
    EXPECT_EQ(stUpper.enForm, strUpper.find_first_of("ABCDEF") == std::string::npos
                                  ? EnUuidForm::kHexLower
                                  : EnUuidForm::kHexUpper)
        << strUpper;
    EXPECT_EQ(stUpper.stWords.nHigh, nHigh);
    EXPECT_EQ(stUpper.stWords.nLow, nLow);
  }
}

// Handles that do not share the stored message still name their alarm by their own message's
// uuid: a copy of a stored message made by the application, and a pointer that shares a stored
// message's count but points at another message. Handles of the table itself answer as before.
TEST_F(CAlarmTableTest, HandlesAreLookedUpByTheUuidOfTheMessageTheyPointAt) {
  add({{kBase64, 2}, {kHexLower, 20}, {"plain text", 0}});
  const SFbdAlarmInfo stBase64 = stored(kBase64);
  const SFbdAlarmInfo stHex = stored(kHexLower);
  const SFbdAlarmInfo stText = stored("plain text");
  // A handle sharing the count of stShared's message and pointing at a message of uuid strUuid,
  // which vecOthers keeps alive.
  std::vector<boost::shared_ptr<TAlarmMsg>> vecOthers;
  const auto aliasOf = [&vecOthers](const SFbdAlarmInfo& stShared, const std::string& strUuid) {
    vecOthers.push_back(boost::make_shared<TAlarmMsg>());
    vecOthers.back()->set_uuid_base64(strUuid);
    return SFbdAlarmInfo(
        boost::shared_ptr<const TAlarmMsg>(stShared.ptrAlm, vecOthers.back().get()));
  };
  const struct {
    const char* pszCase;
    SFbdAlarmInfo stAlarm;
    bool bReturned;
    bool bDeleted;
  } arrCases[] = {
      {"the table's base64 handle", stBase64, true, false},
      {"the table's hexadecimal handle", stHex, false, true},
      {"the table's text handle", stText, false, false},
      {"a copy of the base64 message",
       SFbdAlarmInfo(boost::make_shared<TAlarmMsg>(*stBase64.ptrAlm)), true, false},
      {"a copy of the hexadecimal message",
       SFbdAlarmInfo(boost::make_shared<TAlarmMsg>(*stHex.ptrAlm)), false, true},
      {"base64 count, hexadecimal uuid", aliasOf(stBase64, kHexLower), false, true},
      {"hexadecimal count, base64 uuid", aliasOf(stHex, kBase64), true, false},
      {"text count, hexadecimal uuid", aliasOf(stText, kHexLower), false, true},
      {"base64 count, upper-case uuid", aliasOf(stBase64, kHexUpper), false, true},
      {"base64 count, unused bits set", aliasOf(stBase64, "q83vASNFZ4mrze8BI0VniR=="), false, true},
  };
  for (const auto& stCase : arrCases) {
    EXPECT_EQ(m_objTable.isAlarmReturned(stCase.stAlarm), stCase.bReturned) << stCase.pszCase;
    EXPECT_EQ(m_objTable.isAlarmDeleted(stCase.stAlarm), stCase.bDeleted) << stCase.pszCase;
  }

  // The alarms after a handle pointing at the hexadecimal alarm's message: the text alarm only.
  SFbdAlarmInfo stLast;
  std::vector<SFbdAlarmInfo> vecAlarms;
  m_objTable.getAlarmsAfter(aliasOf(stBase64, kHexLower), vecAlarms, stLast);
  EXPECT_EQ(uuidsOf(vecAlarms), "plain text");
  EXPECT_EQ(fbd_test::logDifference(m_objCapture, {}), "");
}

// What the entry keeps of the logic state follows every change the table makes to it, for uuids
// of every kind: adding, delete-marking, confirming, and a full synchronisation that copies a
// known uuid's state (an unknown one included, which the deleted query reports).
TEST_F(CAlarmTableTest, DeletedQueryFollowsEveryChangeOfTheLogicState) {
  for (const std::string& strUuid : {kBase64, kHexUpper, std::string("plain text")}) {
    SCOPED_TRACE(strUuid);
    add({{strUuid, 0}});
    const SFbdAlarmInfo stHandle = stored(strUuid);
    const auto fullSyncState = [&](int nState) { fullSync(1, {{strUuid, nState}}); };
    EXPECT_FALSE(m_objTable.isAlarmDeleted(stHandle));
    deleteMark({strUuid.c_str()});
    EXPECT_TRUE(m_objTable.isAlarmDeleted(stHandle));  // 20
    confirm({strUuid.c_str()});
    EXPECT_TRUE(m_objTable.isAlarmDeleted(stHandle));  // 21
    fullSyncState(2);
    EXPECT_FALSE(m_objTable.isAlarmDeleted(stHandle));
    fullSyncState(4);
    EXPECT_TRUE(m_objTable.isAlarmDeleted(stHandle));
    fullSyncState(3);
    EXPECT_FALSE(m_objTable.isAlarmDeleted(stHandle));
    fullSyncState(9);
    m_objCapture.clear();
    EXPECT_FALSE(m_objTable.isAlarmDeleted(stHandle));
    EXPECT_EQ(fbd_test::logDifference(
                  m_objCapture,
                  {{log4cplus::ERROR_LOG_LEVEL, "isAlarmDeleted(): 非预期的logic_state = 9"}}),
              "");
    fullSyncState(22);
    EXPECT_TRUE(m_objTable.isAlarmDeleted(stHandle));
    EXPECT_EQ(stHandle.ptrAlm->logic_state(), 22);
    release({strUuid.c_str()});
    m_objCapture.clear();
  }
}

}  // namespace
