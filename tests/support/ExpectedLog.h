#pragma once

// The log records a model says the library must have written, and their comparison with what a
// CLogCapture caught: level and text, in order.

#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace fbd_test {

struct SExpectedRecord {
  int nLevel;
  std::string strText;
};

// Empty when the captured records are exactly the expected ones; clears the capture.
inline std::string compareRecords(CLogCapture& rCapture,
                                  const std::vector<SExpectedRecord>& vecExpected) {
  const std::vector<SCapturedRecord> vecRecords = rCapture.records();
  rCapture.clear();
  for (size_t i = 0; i < vecRecords.size() || i < vecExpected.size(); ++i) {
    if (i >= vecRecords.size()) return "log: missing \"" + vecExpected[i].strText + "\"";
    if (i >= vecExpected.size()) return "log: unexpected \"" + vecRecords[i].strText + "\"";
    if (vecRecords[i].nLevel != vecExpected[i].nLevel ||
        vecRecords[i].strText != vecExpected[i].strText) {
      return "log: \"" + vecRecords[i].strText + "\", the model \"" + vecExpected[i].strText + "\"";
    }
  }
  return "";
}

}  // namespace fbd_test
