#include "alarm_client/AlarmUuidKey.h"

#include <functional>
#include <iterator>

namespace tqx_app {
namespace app_fbd {

namespace {

using TAlarmMsg = tqx_idlfile::SAlmInfoToAlmClt;

// Marks a byte outside an alphabet in the digit tables below.
constexpr unsigned char kNoDigit = 0x80;

// The value of every byte as a digit of the standard base64 alphabet, or kNoDigit.
struct SBase64Digits {
  constexpr SBase64Digits() : arrValue() {
    for (unsigned char& nValue : arrValue) nValue = kNoDigit;
    const char szAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char i = 0; i < 64; ++i) arrValue[static_cast<unsigned char>(szAlphabet[i])] = i;
  }
  unsigned char arrValue[256];
};
constexpr SBase64Digits kBase64Digits;

// The value of every byte as a hexadecimal digit in its low four bits, with kHexLowerLetter or
// kHexUpperLetter for a letter; kNoDigit for any other byte.
constexpr unsigned char kHexLowerLetter = 0x10;
constexpr unsigned char kHexUpperLetter = 0x20;
struct SHexDigits {
  constexpr SHexDigits() : arrValue() {
    for (unsigned char& nValue : arrValue) nValue = kNoDigit;
    for (unsigned char i = 0; i < 10; ++i) arrValue['0' + i] = i;
    for (unsigned char i = 0; i < 6; ++i) {
      arrValue['a' + i] = static_cast<unsigned char>((10 + i) | kHexLowerLetter);
      arrValue['A' + i] = static_cast<unsigned char>((10 + i) | kHexUpperLetter);
    }
  }
  unsigned char arrValue[256];
};
constexpr SHexDigits kHexDigits;

// A base64 text of 16 bytes: 22 digits of six bits (128 bits and four unused) and "==".
constexpr std::size_t kBase64UuidDigits = 22;
constexpr std::size_t kBase64UuidLength = 24;
// 8-4-4-4-12 hexadecimal digits and the four '-' between them.
constexpr std::size_t kHexUuidLength = 36;
constexpr std::size_t kHexUuidDashes[] = {8, 13, 18, 23};

// The 16 bytes of strUuid, as two words of its 128 bits (the first bits high in nHigh), when it is
// the canonical base64 text of 16 bytes. A text whose four unused bits are not zero spells the
// same bytes in another way: it stays a text of its own.
bool decodeBase64Uuid(const std::string& strUuid, SUuidWords& stWords) {
  if (strUuid.size() != kBase64UuidLength || strUuid[kBase64UuidDigits] != '=' ||
      strUuid[kBase64UuidDigits + 1] != '=') {
    return false;
  }
  // Every digit is looked up and placed independently of the others, so that the processor can
  // work on all of them at once. Digits 0 to 9 and the high four bits of digit 10 make the first
  // 64 bits; the low two bits of digit 10, digits 11 to 20 and the high two bits of digit 21 the
  // last 64; the low four bits of digit 21 are the unused ones.
  const unsigned char* pText = reinterpret_cast<const unsigned char*>(strUuid.data());
  const std::uint64_t nMiddle = kBase64Digits.arrValue[pText[10]];
  const std::uint64_t nLast = kBase64Digits.arrValue[pText[21]];
  std::uint64_t nAll = nMiddle | nLast;
  std::uint64_t nHigh = nMiddle >> 2;
  std::uint64_t nLow = ((nMiddle & 3u) << 62) | (nLast >> 4);
  for (std::size_t i = 0; i < 10; ++i) {
    const std::uint64_t nFirstHalf = kBase64Digits.arrValue[pText[i]];
    const std::uint64_t nSecondHalf = kBase64Digits.arrValue[pText[11 + i]];
    nAll |= nFirstHalf | nSecondHalf;
    nHigh |= nFirstHalf << (58 - 6 * i);
    nLow |= nSecondHalf << (56 - 6 * i);
  }
  if ((nAll & kNoDigit) != 0 || (nLast & 0xfu) != 0) return false;
  stWords.nHigh = nHigh;
  stWords.nLow = nLow;
  return true;
}

// The 16 bytes and the form of strUuid when it is an 8-4-4-4-12 hexadecimal text of one letter
// case. A text that mixes the cases stays a text of its own.
bool decodeHexUuid(const std::string& strUuid, SUuidKey& stKey) {
  if (strUuid.size() != kHexUuidLength) return false;
  std::uint64_t arrWord[2] = {0, 0};
  unsigned char nAll = 0;
  std::size_t nNibble = 0;
  std::size_t nDash = 0;
  for (std::size_t i = 0; i < kHexUuidLength; ++i) {
    if (nDash < std::size(kHexUuidDashes) && i == kHexUuidDashes[nDash]) {
      if (strUuid[i] != '-') return false;
      ++nDash;
      continue;
    }
    const unsigned char nDigit = kHexDigits.arrValue[static_cast<unsigned char>(strUuid[i])];
    nAll = static_cast<unsigned char>(nAll | nDigit);
    arrWord[nNibble / 16] |= static_cast<std::uint64_t>(nDigit & 0xfu) << (60 - 4 * (nNibble % 16));
    ++nNibble;
  }
  if ((nAll & kNoDigit) != 0) return false;
  if ((nAll & kHexLowerLetter) != 0 && (nAll & kHexUpperLetter) != 0) return false;
  stKey.stWords.nHigh = arrWord[0];
  stKey.stWords.nLow = arrWord[1];
  stKey.enForm = (nAll & kHexUpperLetter) != 0 ? EnUuidForm::kHexUpper : EnUuidForm::kHexLower;
  return true;
}

// Deletes a record like the plain shared count would, and carries the key of the record's uuid of
// form F, which nothing changes after the record was taken over. One type per form, so that the
// form needs no room of its own: the control block stays at 40 bytes.
template <EnUuidForm F>
struct SUuidKeyedDeleter {
  SUuidWords stWords;
  void operator()(TAlarmMsg* pRecord) const noexcept { delete pRecord; }
};

template <EnUuidForm F, class TPtr>
const SUuidWords* carriedWords(const TPtr& ptrAlm) {
  const SUuidKeyedDeleter<F>* pDeleter = boost::get_deleter<SUuidKeyedDeleter<F>>(ptrAlm);
  return pDeleter == nullptr ? nullptr : &pDeleter->stWords;
}

template <EnUuidForm F, class TPtr>
bool readCarried(const TPtr& ptrAlm, SUuidKey& stKey) {
  const SUuidWords* pWords = carriedWords<F>(ptrAlm);
  if (pWords == nullptr) return false;
  stKey.stWords = *pWords;
  stKey.enForm = F;
  return true;
}

}  // namespace

SUuidKey makeUuidKey(const std::string& strUuid) noexcept {
  SUuidKey stKey;
  if (decodeBase64Uuid(strUuid, stKey.stWords)) {
    stKey.enForm = EnUuidForm::kBase64;
  } else if (!decodeHexUuid(strUuid, stKey)) {
    stKey.stWords.nLow = std::hash<std::string>()(strUuid);
    stKey.stWords.nHigh = strUuid.size();
    stKey.enForm = EnUuidForm::kText;
  }
  return stKey;
}

boost::shared_ptr<TAlarmMsg> makeUuidKeyedRecord(TAlarmMsg* pRecord, SUuidKey& stKey) {
  stKey = makeUuidKey(pRecord->uuid_base64());
  switch (stKey.enForm) {
    case EnUuidForm::kBase64:
      return boost::shared_ptr<TAlarmMsg>(pRecord,
                                          SUuidKeyedDeleter<EnUuidForm::kBase64>{stKey.stWords});
    case EnUuidForm::kHexLower:
      return boost::shared_ptr<TAlarmMsg>(pRecord,
                                          SUuidKeyedDeleter<EnUuidForm::kHexLower>{stKey.stWords});
    case EnUuidForm::kHexUpper:
      return boost::shared_ptr<TAlarmMsg>(pRecord,
                                          SUuidKeyedDeleter<EnUuidForm::kHexUpper>{stKey.stWords});
    case EnUuidForm::kText:
      break;
  }
  return boost::shared_ptr<TAlarmMsg>(pRecord, SUuidKeyedDeleter<EnUuidForm::kText>{stKey.stWords});
}

bool readCarriedUuidKey(const boost::shared_ptr<const TAlarmMsg>& ptrAlm, SUuidKey& stKey) {
  // The most frequent form first: each miss is one more virtual call on the control block.
  return readCarried<EnUuidForm::kBase64>(ptrAlm, stKey) ||
         readCarried<EnUuidForm::kHexLower>(ptrAlm, stKey) ||
         readCarried<EnUuidForm::kHexUpper>(ptrAlm, stKey) ||
         readCarried<EnUuidForm::kText>(ptrAlm, stKey);
}

const SUuidWords* findCarriedUuidWords(const boost::shared_ptr<TAlarmMsg>& ptrAlm,
                                       EnUuidForm enForm) {
  switch (enForm) {
    case EnUuidForm::kBase64:
      return carriedWords<EnUuidForm::kBase64>(ptrAlm);
    case EnUuidForm::kHexLower:
      return carriedWords<EnUuidForm::kHexLower>(ptrAlm);
    case EnUuidForm::kHexUpper:
      return carriedWords<EnUuidForm::kHexUpper>(ptrAlm);
    case EnUuidForm::kText:
      break;
  }
  return carriedWords<EnUuidForm::kText>(ptrAlm);
}

}  // namespace app_fbd
}  // namespace tqx_app
