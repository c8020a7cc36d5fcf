#pragma once

// Log records are behaviour: a test captures what the platform logger receives and says which
// records it expects, by level, text and (where it matters) file, in order. Without GoogleTest, so
// model checks and fuzz targets say it the same way.

#include <log4cplus/appender.h>
#include <log4cplus/loglevel.h>

#include <mutex>
#include <string>
#include <vector>

namespace fbd_test {

// One record as the platform logger received it.
struct SCapturedRecord {
  log4cplus::LogLevel nLevel;
  std::string strText;
  std::string strFile;
  int nLine;
  std::string strFunction;
};

// Attaches a capturing appender to the platform logger for its lifetime, and makes the logger
// usable. Records from every thread are kept in arrival order.
class CLogCapture {
 public:
  CLogCapture();
  ~CLogCapture();
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  std::vector<SCapturedRecord> records() const;
  // The records so far, leaving the capture empty (nothing written meanwhile is lost).
  std::vector<SCapturedRecord> take();
  void clear();

 private:
  log4cplus::SharedAppenderPtr m_ptrAppender;
};

// A record a test expects: its level (log4cplus::ERROR_LOG_LEVEL, ...) and text; where given, the
// file that writes it as the record names it (the path below src/) and a part of the signature of
// the function that writes it.
struct SExpectedRecord {
  log4cplus::LogLevel nLevel;
  std::string strText;
  std::string strFile = std::string();      // empty: any file
  std::string strFunction = std::string();  // empty: any function
};

// Empty when vecRecords are exactly vecExpected: as many, in the same order, each with the
// expected level and text, and file and function where given. Otherwise the first difference, then
// every record logged.
// In a test: EXPECT_EQ(logDifference(m_objCapture, {{log4cplus::ERROR_LOG_LEVEL, "..."}}), "");
std::string logDifference(const std::vector<SCapturedRecord>& vecRecords,
                          const std::vector<SExpectedRecord>& vecExpected);
// The same for what rCapture holds; the capture keeps its records.
std::string logDifference(const CLogCapture& rCapture,
                          const std::vector<SExpectedRecord>& vecExpected);

}  // namespace fbd_test
