// The log statement: when it asks the logger, when it evaluates and formats, what the record holds.
#include <gtest/gtest.h>
#include <log4cplus/logger.h>

#include "FbdLog.h"
#include "pub_logger_api/PubLoggerApi.h"
#include "pub_logger_api/PubLoggerControl.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;

int g_nEvaluations = 0;
// Returns the running count, so the formatted text also shows how many times the argument has been
// evaluated.
int countedArgument() { return ++g_nEvaluations; }

log4cplus::Logger& platformLogger() {
  bool bUsable = false;
  return tqx_public::getLogger(bUsable);
}

class LogStatementTest : public ::testing::Test {
 protected:
  void SetUp() override { g_nEvaluations = 0; }
  void TearDown() override {
    // The usable flag and the level belong to the shared logger, not to this fixture. Without this
    // reset, a test that switches them off would silence the tests after it; TearDown runs even
    // when a fatal check ended the test early.
    tqx_public::logger_control::setLoggerUsable(true);
    platformLogger().setLogLevel(log4cplus::ALL_LOG_LEVEL);
  }
  fbd_test::CLogCapture m_objCapture;
};

TEST_F(LogStatementTest, UnusableLoggerEvaluatesNothingAndWritesNothing) {
  tqx_public::logger_control::setLoggerUsable(false);
  const long nCallsBefore = tqx_public::logger_control::getLoggerCallCount();
  FBD_LOG_ERROR("value %d", countedArgument());
  EXPECT_EQ(g_nEvaluations, 0);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
  // The counter runs on across tests, so only the difference counts. The statement asks for the
  // logger once even when it turns out to be unusable.
  EXPECT_EQ(tqx_public::logger_control::getLoggerCallCount(), nCallsBefore + 1);
}

TEST_F(LogStatementTest, DisabledLevelFormatsNothing) {
  platformLogger().setLogLevel(log4cplus::WARN_LOG_LEVEL);
  FBD_LOG_INFO("value %d", countedArgument());
  EXPECT_EQ(g_nEvaluations, 0);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");

  FBD_LOG_WARN("value %d", countedArgument());
  // Had the disabled INFO statement evaluated its argument, the count would be 2 here and the text
  // "value 2".
  EXPECT_EQ(g_nEvaluations, 1);
  EXPECT_EQ(logDifference(m_objCapture, {{log4cplus::WARN_LOG_LEVEL, "value 1"}}), "");
}

TEST_F(LogStatementTest, RecordCarriesLevelTextLineAndSignature) {
  const std::string strName = "组A";
  // The log statement must stay on the very next line, or the expected number is wrong.
  const int nLine = __LINE__ + 1;
  FBD_LOG_ERROR("name=[%s] count=%d", strName.c_str(), 3);
  FBD_LOG_WARN("w");
  FBD_LOG_INFO("i");
  const std::vector<fbd_test::SCapturedRecord> vecRecords = m_objCapture.records();
  ASSERT_EQ(logDifference(vecRecords, {{log4cplus::ERROR_LOG_LEVEL, "name=[组A] count=3", "",
                                        "RecordCarriesLevelTextLineAndSignature_Test::TestBody()"},
                                       {log4cplus::WARN_LOG_LEVEL, "w"},
                                       {log4cplus::INFO_LOG_LEVEL, "i"}}),
            "");
  // Checked separately, because expected records carry no line number.
  EXPECT_EQ(vecRecords[0].nLine, nLine);
}

TEST_F(LogStatementTest, LoggerIsFetchedAnewForEveryStatement) {
  const long nCallsBefore = tqx_public::logger_control::getLoggerCallCount();
  FBD_LOG_INFO("one");
  FBD_LOG_INFO("two");
  // Two statements make two requests, so a logger kept from the first one would show up as a
  // difference of 1.
  EXPECT_EQ(tqx_public::logger_control::getLoggerCallCount(), nCallsBefore + 2);
}

}  // namespace
