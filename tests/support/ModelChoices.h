#pragma once

// Where the operations of a model-based run come from: a seeded generator in the tests, the bytes
// of the input in the fuzz targets. The drivers ask only for small bounded numbers, so one driver
// serves both.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace fbd_test {

class CChoices {
 public:
  virtual ~CChoices() = default;
  // A number in [0, nBound); nBound > 0.
  virtual uint32_t below(uint32_t nBound) = 0;
  // A raw 64-bit pattern, for values that should cover every double.
  virtual uint64_t bits64() = 0;
  // false once a byte source ran dry; a run stops there.
  virtual bool more() const = 0;

  bool chance(uint32_t nOneIn) { return below(nOneIn) == 0; }
};

// Seeded and endless: the same seed gives the same run.
class CRandomChoices : public CChoices {
 public:
  explicit CRandomChoices(uint64_t ullSeed) : m_objEngine(ullSeed) {}
  uint32_t below(uint32_t nBound) override { return static_cast<uint32_t>(m_objEngine() % nBound); }
  uint64_t bits64() override { return m_objEngine(); }
  bool more() const override { return true; }

 private:
  std::mt19937_64 m_objEngine;
};

// Reads the choices from a fuzz input, one byte per small choice; answers 0 once it is used up.
class CByteChoices : public CChoices {
 public:
  CByteChoices(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
  uint32_t below(uint32_t nBound) override {
    if (nBound <= 256) return take() % nBound;
    uint32_t nValue = 0;
    for (int i = 0; i < 4; ++i) nValue = (nValue << 8) | take();
    return nValue % nBound;
  }
  uint64_t bits64() override {
    uint64_t ullValue = 0;
    for (int i = 0; i < 8; ++i) ullValue = (ullValue << 8) | take();
    return ullValue;
  }
  bool more() const override { return m_nPos < m_nSize; }

 private:
  uint32_t take() { return m_nPos < m_nSize ? m_pData[m_nPos++] : 0; }

  const uint8_t* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
};

// The same double, bit for bit (so NaN equals itself and 0.0 differs from -0.0).
inline bool sameBits(double dLeft, double dRight) {
  return std::memcmp(&dLeft, &dRight, sizeof(double)) == 0;
}

// A double that covers the awkward ones often: zeros of both signs, NaN, infinities, the extremes,
// a subnormal, else any bit pattern.
inline double awkwardDouble(CChoices& rChoices) {
  static const double arrValues[] = {0.0,
                                     -0.0,
                                     1.5,
                                     -273.15,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::denorm_min()};
  const uint32_t nCount = sizeof(arrValues) / sizeof(arrValues[0]);
  const uint32_t nPick = rChoices.below(nCount + 1);
  if (nPick < nCount) return arrValues[nPick];
  const uint64_t ullBits = rChoices.bits64();
  double dValue;
  std::memcpy(&dValue, &ullBits, sizeof(double));
  return dValue;
}

// An int that covers the extremes and the cache's own status 4 often.
inline int awkwardInt(CChoices& rChoices) {
  static const int arrValues[] = {
      0, 1, 4, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  const uint32_t nCount = sizeof(arrValues) / sizeof(arrValues[0]);
  const uint32_t nPick = rChoices.below(nCount + 1);
  if (nPick < nCount) return arrValues[nPick];
  return static_cast<int>(static_cast<uint32_t>(rChoices.bits64()));
}

// For failure messages: quoted, NUL bytes shown as \0, long texts cut.
inline std::string printable(const std::string& strText) {
  std::string strOut = "\"";
  for (size_t i = 0; i < strText.size() && i < 40; ++i) {
    strOut += strText[i] == '\0' ? std::string("\\0") : std::string(1, strText[i]);
  }
  if (strText.size() > 40) strOut += "...(" + std::to_string(strText.size()) + " bytes)";
  return strOut + "\"";
}

}  // namespace fbd_test
