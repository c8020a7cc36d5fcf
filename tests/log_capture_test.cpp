// The log capture and the comparison every test makes with it: a difference in level, text, file,
// function, number or order of the records is reported, and the capture sees every thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "FbdLog.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;
using fbd_test::SCapturedRecord;
using fbd_test::SExpectedRecord;
using log4cplus::ERROR_LOG_LEVEL;
using log4cplus::WARN_LOG_LEVEL;

// Written by hand rather than captured, so the comparison is tested apart from the logger. The
// fields are level, text, file, line and function; an expected record has no line, so 10 and 20
// play no part.
const std::vector<SCapturedRecord> kLogged = {
    {ERROR_LOG_LEVEL, "first", "alarm_client/AlarmDataMng.cpp", 10,
     "void tqx_app::app_fbd::CAlarmDataMng::addAlarm(tqx_idlfile::SAlmCltAddAlm&)"},
    {WARN_LOG_LEVEL, "second", "FbdDiagDataImpl.cpp", 20, "int f()"}};

TEST(LogDifference, OnlyTheRecordsExactlyAsExpectedMatch) {
  struct SCase {
    const char* szName;
    std::vector<SExpectedRecord> vecExpected;
    bool bMatches;
  };
  // A file or function that is not given is not compared, which is why level and text alone match.
  // The file must be the whole path, while a part of the function's signature is enough. Texts
  // must be equal to the last character: "second " with a trailing space fails.
  const SCase arrCases[] = {
      {"level and text", {{ERROR_LOG_LEVEL, "first"}, {WARN_LOG_LEVEL, "second"}}, true},
      {"with file and function",
       {{ERROR_LOG_LEVEL, "first", "alarm_client/AlarmDataMng.cpp", "CAlarmDataMng::addAlarm("},
        {WARN_LOG_LEVEL, "second", "FbdDiagDataImpl.cpp", "int f()"}},
       true},
      {"other level", {{WARN_LOG_LEVEL, "first"}, {WARN_LOG_LEVEL, "second"}}, false},
      {"other text", {{ERROR_LOG_LEVEL, "first"}, {WARN_LOG_LEVEL, "second "}}, false},
      {"file named without its folder",
       {{ERROR_LOG_LEVEL, "first", "AlarmDataMng.cpp"}, {WARN_LOG_LEVEL, "second"}},
       false},
      {"other function",
       {{ERROR_LOG_LEVEL, "first", "", "CAlarmDataMng::delAlarm("}, {WARN_LOG_LEVEL, "second"}},
       false},
      {"one missing", {{ERROR_LOG_LEVEL, "first"}}, false},
      {"one more",
       {{ERROR_LOG_LEVEL, "first"}, {WARN_LOG_LEVEL, "second"}, {WARN_LOG_LEVEL, "second"}},
       false},
      {"other order", {{WARN_LOG_LEVEL, "second"}, {ERROR_LOG_LEVEL, "first"}}, false},
      {"none", {}, false},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.szName);
    const std::string strDifference = logDifference(kLogged, stCase.vecExpected);
    // An empty result means a match; anything else describes the difference and is shown when the
    // check fails.
    EXPECT_EQ(strDifference.empty(), stCase.bMatches) << strDifference;
  }
  EXPECT_EQ(logDifference(std::vector<SCapturedRecord>(), {}), "");
}

TEST(LogDifference, NamesTheFirstDifferenceAndEveryRecordLogged) {
  // Records are counted from 1. The first one matches, so the text names record 2, where only the
  // level differs, and then lists everything logged.
  EXPECT_EQ(logDifference(kLogged, {{ERROR_LOG_LEVEL, "first"}, {ERROR_LOG_LEVEL, "second"}}),
            "record 2: WARN \"second\" from FbdDiagDataImpl.cpp, expected ERROR \"second\"; "
            "logged 2: [ERROR \"first\" from alarm_client/AlarmDataMng.cpp] "
            "[WARN \"second\" from FbdDiagDataImpl.cpp]");
  // A huge text is shown by its start and its length.
  const std::string strHuge(1000, 'x');
  const std::string strDifference =
      logDifference(std::vector<SCapturedRecord>(), {{ERROR_LOG_LEVEL, strHuge}});
  // Of the 1000 characters 200 are shown, and the length given is that of the full text.
  EXPECT_EQ(strDifference, "record 1: missing, expected ERROR \"" + std::string(200, 'x') +
                               "...\" (1000 bytes); logged 0:");
}

TEST(LogCapture, TakeEmptiesTheCaptureAndRecordsOfEveryThreadArrive) {
  fbd_test::CLogCapture objCapture;
  std::thread objWriter([] { FBD_LOG_ERROR("from another thread"); });
  // Joining before the next statement fixes the order of the two records, which the comparison
  // depends on.
  objWriter.join();
  FBD_LOG_WARN("from this thread");
  EXPECT_EQ(logDifference(objCapture.take(), {{ERROR_LOG_LEVEL, "from another thread"},
                                              {WARN_LOG_LEVEL, "from this thread"}}),
            "");
  // Nothing is left after take(), so the same capture now matches an empty list.
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

}  // namespace
