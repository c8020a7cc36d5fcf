#pragma once

// The frame of a model check (support/*ModelCheck.h): each step applies one operation, chosen from
// the choices, to the real object and to its plain model, then compares everything the two answer.
// The model-based tests (support/ModelRun.h) and the fuzz targets run the same checks; no
// GoogleTest here.

#include <string>

#include "support/ModelChoices.h"

namespace fbd_test {

class CModelCheck {
 public:
  CModelCheck() = default;
  CModelCheck(const CModelCheck&) = delete;
  CModelCheck& operator=(const CModelCheck&) = delete;
  virtual ~CModelCheck() = default;

  // Empty when the real object could be had and set up.
  virtual std::string readiness() = 0;

  // One operation on both, then everything compared: the first difference, named after the
  // operation, or empty.
  std::string step(CChoices& rChoices) {
    m_strOp.clear();
    std::string strDiff = applyOne(rChoices);
    if (strDiff.empty()) strDiff = compareAll();
    return strDiff.empty() ? strDiff : m_strOp + ": " + strDiff;
  }

  // Every answer of the real object against the model's: the first difference, or empty.
  virtual std::string compareAll() = 0;

  // How many answers were compared so far, for the run's report.
  long long comparisons() const { return m_llComparisons; }

 protected:
  // Applies one operation to both and describes it in m_strOp; a difference found on the way, or
  // empty.
  virtual std::string applyOne(CChoices& rChoices) = 0;

  std::string m_strOp;
  long long m_llComparisons = 0;
};

}  // namespace fbd_test
