/*
 * Collects in memory what the platform logger receives and compares it with an expected list. The
 * capture's constructor hooks an appender into the logger and its destructor unhooks it; in
 * between, logging threads append under a mutex while the test copies the list or swaps it out.
 * The comparison works on plain vectors and stops at the first difference, so an empty text means
 * that the two lists agree.
 */
#include "support/LogCapture.h"

#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <algorithm>

#include "pub_logger_api/PubLoggerApi.h"
#include "pub_logger_api/PubLoggerControl.h"

namespace fbd_test {
namespace {

class CCapturingAppender : public log4cplus::Appender {
 public:
  // log4cplus wants destructorImpl called from the derived destructor: it closes the appender, and
  // in the base destructor the overrides would already be gone.
  ~CCapturingAppender() override { destructorImpl(); }
  void close() override {}

  std::vector<SCapturedRecord> records() const {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    return m_vecRecords;
  }
  std::vector<SCapturedRecord> take() {
    std::vector<SCapturedRecord> vecTaken;
    std::lock_guard<std::mutex> objLock(m_objMutex);
    // One swap under the lock empties the list, so a record arriving meanwhile lands either in
    // this result or in the next.
    vecTaken.swap(m_vecRecords);
    return vecTaken;
  }

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    m_vecRecords.push_back({event.getLogLevel(), event.getMessage(), event.getFile(),
                            event.getLine(), event.getFunction()});
  }

 private:
  mutable std::mutex m_objMutex;
  std::vector<SCapturedRecord> m_vecRecords;  // guarded by m_objMutex
};

log4cplus::Logger& platformLogger() {
  bool bUsable = false;
  return tqx_public::getLogger(bUsable);
}

// The downcast holds because the CLogCapture constructor alone fills the pointer, with a
// CCapturingAppender.
CCapturingAppender& appender(const log4cplus::SharedAppenderPtr& ptr) {
  return static_cast<CCapturingAppender&>(*ptr);
}

// A text as a failure message shows it: a long one (a refused key of a megabyte) cut after its
// first 200 bytes, at a character boundary, with its length.
std::string shown(const std::string& strText) {
  constexpr size_t kShownBytes = 200;
  if (strText.size() <= kShownBytes) return "\"" + strText + "\"";
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until the first
  // dropped byte starts one. With a three-byte character at bytes 199 to 201, byte 200 is a
  // continuation and the cut becomes 199.
  size_t nCut = kShownBytes;
  while (nCut > 0 && (static_cast<unsigned char>(strText[nCut]) & 0xC0) == 0x80) --nCut;
  return "\"" + strText.substr(0, nCut) + "...\" (" + std::to_string(strText.size()) + " bytes)";
}

// Level, text and file of a record; its function only where bWithFunction (signatures are long).
std::string describe(const SCapturedRecord& stRecord, bool bWithFunction) {
  std::string strDescription =
      log4cplus::getLogLevelManager().toString(stRecord.nLevel) + " " + shown(stRecord.strText);
  if (!stRecord.strFile.empty()) strDescription += " from " + stRecord.strFile;
  if (bWithFunction) strDescription += " in " + stRecord.strFunction;
  return strDescription;
}

std::string describe(const SExpectedRecord& stExpected) {
  std::string strDescription =
      log4cplus::getLogLevelManager().toString(stExpected.nLevel) + " " + shown(stExpected.strText);
  if (!stExpected.strFile.empty()) strDescription += " from " + stExpected.strFile;
  if (!stExpected.strFunction.empty()) strDescription += " in ..." + stExpected.strFunction + "...";
  return strDescription;
}

// An empty expected function needs no test of its own: find answers 0 for an empty text, not npos.
bool matches(const SCapturedRecord& stRecord, const SExpectedRecord& stExpected) {
  return stRecord.nLevel == stExpected.nLevel && stRecord.strText == stExpected.strText &&
         (stExpected.strFile.empty() || stRecord.strFile == stExpected.strFile) &&
         stRecord.strFunction.find(stExpected.strFunction) != std::string::npos;
}

}  // namespace

CLogCapture::CLogCapture() : m_ptrAppender(new CCapturingAppender) {
  tqx_public::logger_control::setLoggerUsable(true);
  platformLogger().addAppender(m_ptrAppender);
}

CLogCapture::~CLogCapture() {
  // The logger shares ownership of the appender, so without this it would go on collecting after
  // the capture is gone.
  platformLogger().removeAppender(m_ptrAppender);
  tqx_public::logger_control::setLoggerUsable(true);
}

std::vector<SCapturedRecord> CLogCapture::records() const {
  return appender(m_ptrAppender).records();
}

std::vector<SCapturedRecord> CLogCapture::take() { return appender(m_ptrAppender).take(); }

void CLogCapture::clear() { appender(m_ptrAppender).take(); }

std::string logDifference(const std::vector<SCapturedRecord>& vecRecords,
                          const std::vector<SExpectedRecord>& vecExpected) {
  std::string strDifference;
  // Counting to the longer list reports a missing or surplus record at its place: with 2 logged
  // and 3 expected, i = 2 gives "record 3: missing".
  const size_t nCompared = std::max(vecRecords.size(), vecExpected.size());
  for (size_t i = 0; i < nCompared && strDifference.empty(); ++i) {
    const std::string strPlace = "record " + std::to_string(i + 1) + ": ";
    if (i >= vecRecords.size()) {
      strDifference = strPlace + "missing, expected " + describe(vecExpected[i]);
    } else if (i >= vecExpected.size()) {
      strDifference = strPlace + describe(vecRecords[i], false) + ", expected none";
    } else if (!matches(vecRecords[i], vecExpected[i])) {
      strDifference = strPlace + describe(vecRecords[i], !vecExpected[i].strFunction.empty()) +
                      ", expected " + describe(vecExpected[i]);
    }
  }
  if (strDifference.empty()) return strDifference;
  strDifference += "; logged " + std::to_string(vecRecords.size()) + ":";
  for (const SCapturedRecord& stRecord : vecRecords) {
    strDifference += " [" + describe(stRecord, false) + "]";
  }
  return strDifference;
}

std::string logDifference(const CLogCapture& rCapture,
                          const std::vector<SExpectedRecord>& vecExpected) {
  return logDifference(rCapture.records(), vecExpected);
}

}  // namespace fbd_test
