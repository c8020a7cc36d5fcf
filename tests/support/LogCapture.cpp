#include "support/LogCapture.h"

#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include "pub_logger_api/PubLoggerApi.h"
#include "pub_logger_api/PubLoggerControl.h"

namespace fbd_test {
namespace {

class CCapturingAppender : public log4cplus::Appender {
 public:
  ~CCapturingAppender() override { destructorImpl(); }
  void close() override {}

  std::vector<SCapturedRecord> records() const {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    return m_vecRecords;
  }
  void clear() {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    m_vecRecords.clear();
  }

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    m_vecRecords.push_back({event.getLogLevel(), event.getMessage(), event.getFile(),
                            event.getLine(), event.getFunction()});
  }

 private:
  mutable std::mutex m_objMutex;
  std::vector<SCapturedRecord> m_vecRecords;
};

log4cplus::Logger& platformLogger() {
  bool bUsable = false;
  return tqx_public::getLogger(bUsable);
}

CCapturingAppender& appender(const log4cplus::SharedAppenderPtr& ptr) {
  return static_cast<CCapturingAppender&>(*ptr);
}

}  // namespace

CLogCapture::CLogCapture() : m_ptrAppender(new CCapturingAppender) {
  tqx_public::logger_control::setLoggerUsable(true);
  platformLogger().addAppender(m_ptrAppender);
}

CLogCapture::~CLogCapture() {
  platformLogger().removeAppender(m_ptrAppender);
  tqx_public::logger_control::setLoggerUsable(true);
}

std::vector<SCapturedRecord> CLogCapture::records() const {
  return appender(m_ptrAppender).records();
}

std::vector<SCapturedRecord> CLogCapture::withText(const std::string& strText) const {
  std::vector<SCapturedRecord> vecMatching;
  for (const SCapturedRecord& stRecord : records()) {
    if (stRecord.strText == strText) vecMatching.push_back(stRecord);
  }
  return vecMatching;
}

size_t CLogCapture::count() const { return records().size(); }

void CLogCapture::clear() { appender(m_ptrAppender).clear(); }

}  // namespace fbd_test
