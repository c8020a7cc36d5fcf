// The long-key splitter over arbitrary bytes: the fields against a split done by hand, the record
// untouched and one ERROR record when the key has fewer than five parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "app_fbd/FbdPointSubApi.h"
#include "support/LogCapture.h"

namespace {

using tqx_app::app_fbd::SLongKeyIdTagInfo;

// Starts with one empty part, so n dots always give n + 1 parts: "" gives one empty part and
// "a..b" gives "a", "" and "b". NUL bytes are kept like any other byte.
std::vector<std::string> partsOf(const std::string& strKey) {
  std::vector<std::string> vecParts(1);
  for (char chByte : strKey) {
    if (chByte == '.') {
      vecParts.emplace_back();
    } else {
      vecParts.back() += chByte;
    }
  }
  return vecParts;
}

// A different mark in each field, so that any field written by a refused split stands out.
SLongKeyIdTagInfo sentinelRecord() {
  SLongKeyIdTagInfo stInfo;
  stInfo.strLongKeyIdTag = "l";
  stInfo.strKeyIdTag = "k";
  stInfo.strFirstPart = "1";
  stInfo.strSecondPart = "2";
  stInfo.strThirdPart = "3";
  stInfo.strMiddlePart = "m";
  stInfo.strLastPart = "n";
  return stInfo;
}

// A field added to the record must be added here and in sentinelRecord, or a change to it goes
// unnoticed.
bool sameRecord(const SLongKeyIdTagInfo& a, const SLongKeyIdTagInfo& b) {
  return a.strLongKeyIdTag == b.strLongKeyIdTag && a.strKeyIdTag == b.strKeyIdTag &&
         a.strFirstPart == b.strFirstPart && a.strSecondPart == b.strSecondPart &&
         a.strThirdPart == b.strThirdPart && a.strMiddlePart == b.strMiddlePart &&
         a.strLastPart == b.strLastPart;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static fbd_test::CLogCapture s_objCapture;
  // The capture outlives the input, so records of the previous one have to go first.
  s_objCapture.clear();
  // Built with an explicit length, which keeps NUL bytes and whatever follows them.
  const std::string strKey(reinterpret_cast<const char*>(pData), nSize);
  const std::vector<std::string> vecParts = partsOf(strKey);
  SLongKeyIdTagInfo stInfo = sentinelRecord();
  const int nResult = tqx_app::app_fbd::splitLongKeyIdTag(strKey, stInfo);

  // Five parts mean at least four dots; empty parts count, so "...." is accepted.
  if (vecParts.size() < 5) {
    fbd_fuzz::check(nResult == 1, "a key of fewer than five parts was accepted");
    fbd_fuzz::check(sameRecord(stInfo, sentinelRecord()), "a refused key changed the record");
    // The text is a C string: it ends at a NUL byte of the key.
    const std::string strLogDifference = fbd_test::logDifference(
        s_objCapture,
        {{log4cplus::ERROR_LOG_LEVEL, "KEY=[" + std::string(strKey.c_str()) + "]格式不正确"}});
    fbd_fuzz::check(strLogDifference.empty(), strLogDifference);
    return 0;
  }
  fbd_fuzz::check(nResult == 0, "a key of five or more parts was refused");
  const std::string strLogDifference = fbd_test::logDifference(s_objCapture, {});
  fbd_fuzz::check(strLogDifference.empty(), "an accepted key was logged: " + strLogDifference);
  // The middle is everything between the third and the last part, dots included. For "a.b.c.d.e.f"
  // it starts as "d", the loop adds ".e" and stops before "f". With exactly five parts the loop
  // does not run.
  std::string strMiddle = vecParts[3];
  for (size_t i = 4; i + 1 < vecParts.size(); ++i) strMiddle += "." + vecParts[i];
  // The inner find gives the first dot, the outer one the next. Both exist, since the key has at
  // least four. For "a.b.c.d.e" the second dot is at 3, and the tag is "c.d.e".
  const size_t nSecondDot = strKey.find('.', strKey.find('.') + 1);
  fbd_fuzz::check(stInfo.strLongKeyIdTag == strKey, "whole key");
  fbd_fuzz::check(stInfo.strFirstPart == vecParts[0], "first part");
  fbd_fuzz::check(stInfo.strSecondPart == vecParts[1], "second part");
  fbd_fuzz::check(stInfo.strThirdPart == vecParts[2], "third part");
  fbd_fuzz::check(stInfo.strMiddlePart == strMiddle, "middle part");
  fbd_fuzz::check(stInfo.strLastPart == vecParts.back(), "last part");
  fbd_fuzz::check(stInfo.strKeyIdTag == strKey.substr(nSecondDot + 1),
                  "key id tag is not the key after its second dot");
  // Ties the fields to the key without using partsOf, so a mistake in the split by hand cannot
  // hide here.
  fbd_fuzz::check(
      stInfo.strFirstPart + "." + stInfo.strSecondPart + "." + stInfo.strKeyIdTag == strKey,
      "the parts do not join to the key");
  return 0;
}
