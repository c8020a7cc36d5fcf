#pragma once

// What the alarm table compares when it finds an alarm by its uuid, kept where a lookup reaches it
// without reading the alarm message.
//
// A lookup that compares the message's uuid text waits for the message, then for the string
// inside it, then for the string's characters: three dependent cache misses per entry compared,
// on top of the bucket and the index node. Instead, each uuid text becomes a 16-byte key:
//   - a text in one of the decoded forms below is kept as the 16 bytes it spells, together with
//     its form; every form is spelled one way only (the canonical base64 padding bits, one letter
//     case for hexadecimal digits), so two texts give one key exactly when they are equal byte
//     for byte, as the uuid index has always compared them;
//   - any other text is kept as its std::hash and its length, and equal keys are then confirmed
//     by comparing the texts themselves.
// The key travels in the control block of the record's shared count, which the table's entry and
// every handle given out share: the table's entry keeps only the form and 16 bits of the key's
// hash (to pass over other uuids' entries in a bucket), and a query by handle finds the key of the
// handle's message without reading the message.

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "idl_files/AlarmClient.pb.h"

namespace tqx_app {
namespace app_fbd {

// How a uuid text is held in its key.
enum class EnUuidForm : unsigned char {
  kText = 0,      // any text not in a form below: compared as text
  kBase64 = 1,    // 22 characters of the standard base64 alphabet, the last with its four unused
                  // bits zero, then "==": the base64 text of 16 bytes
  kHexLower = 2,  // 8-4-4-4-12 hexadecimal digits joined by '-', no upper-case letter
  kHexUpper = 3,  // the same with at least one upper-case letter and no lower-case one
};

// The 16 bytes of a decoded form, or for kText the text's std::hash and its length.
struct SUuidWords {
  std::uint64_t nLow;
  std::uint64_t nHigh;

  bool operator==(const SUuidWords& stOther) const {
    return nLow == stOther.nLow && nHigh == stOther.nHigh;
  }
};

// The key of one uuid text. Equal keys of a decoded form mean equal texts; equal kText keys still
// need the texts compared.
struct SUuidKey {
  SUuidWords stWords;
  EnUuidForm enForm;
};

// The key of strUuid.
SUuidKey makeUuidKey(const std::string& strUuid) noexcept;

// The hash of a key's words; the uuid index places its entries by it.
inline std::size_t hashUuidWords(const SUuidWords& stWords) {
  // The words of a decoded form are the uuid's own bytes, which need not be random (time-based
  // uuids share most of them): mix them so that every bit of the result depends on all of them.
  std::uint64_t nHash = stWords.nLow ^ (stWords.nHigh * 0x9e3779b97f4a7c15ull);
  nHash = (nHash ^ (nHash >> 32)) * 0xd6e8feb86659fd93ull;
  nHash = (nHash ^ (nHash >> 32)) * 0xd6e8feb86659fd93ull;
  return static_cast<std::size_t>(nHash ^ (nHash >> 32));
}

// The 16 bits of a key's hash that an entry keeps beside its form, so that a lookup passes over
// the other entries of its bucket without reading their keys.
inline std::uint16_t uuidTagOf(std::size_t nHash) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(nHash) >> 48);
}

// Takes pRecord over into a shared pointer whose control block carries the key of the record's
// uuid, and sets stKey to that key. Should the control block not be made, the record is deleted
// and the exception passes on.
boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt> makeUuidKeyedRecord(
    tqx_idlfile::SAlmInfoToAlmClt* pRecord, SUuidKey& stKey);

// The key that the control block of ptrAlm carries: true with stKey set when ptrAlm shares a
// record made by makeUuidKeyedRecord, false for any other pointer (such as one to a message that
// the application made itself).
bool readCarriedUuidKey(const boost::shared_ptr<const tqx_idlfile::SAlmInfoToAlmClt>& ptrAlm,
                        SUuidKey& stKey);

// The words of the key of form enForm that the control block of ptrAlm carries, or null when it
// carries none of that form.
const SUuidWords* findCarriedUuidWords(
    const boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt>& ptrAlm, EnUuidForm enForm);

}  // namespace app_fbd
}  // namespace tqx_app
