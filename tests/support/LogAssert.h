/*
 * Turns the content of a log capture into a GoogleTest assertion result, so that a test can demand
 * one ERROR record with a given text and, on failure, read what was logged instead.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace fbd_test {

// Success when objCapture holds exactly one record, at level ERROR, whose text is strText.
inline ::testing::AssertionResult isSingleError(const CLogCapture& objCapture,
                                                const std::string& strText) {
  const std::vector<SCapturedRecord> vecRecords = objCapture.records();
  if (vecRecords.size() != 1) {
    ::testing::AssertionResult objFailure = ::testing::AssertionFailure();
    objFailure << vecRecords.size() << " records:";
    for (const SCapturedRecord& stRecord : vecRecords)
      objFailure << " [" << stRecord.strText << "]";
    return objFailure;
  }
  // 40000 is the value of log4cplus::ERROR_LOG_LEVEL; the size check above makes index 0 valid.
  if (vecRecords[0].nLevel != 40000 || vecRecords[0].strText != strText) {
    return ::testing::AssertionFailure()
           << "level " << vecRecords[0].nLevel << " text [" << vecRecords[0].strText << "]";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace fbd_test
