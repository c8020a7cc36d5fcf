#pragma once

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
  // Records whose text equals strText exactly.
  std::vector<SCapturedRecord> withText(const std::string& strText) const;
  size_t count() const;
  void clear();

 private:
  log4cplus::SharedAppenderPtr m_ptrAppender;
};

}  // namespace fbd_test
