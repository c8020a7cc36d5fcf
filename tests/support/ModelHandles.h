#pragma once

// Handles in the model-based checks: a record's content carries the number of the model's
// message, so a handle tells which message it shares; a few handles are held across steps to show
// that state changes reach handles given out earlier.

#include <string>
#include <vector>

#include "support/ModelChoices.h"

namespace fbd_test {

// The model's message number that a handle shares, -1 for a null handle.
template <class THandle>
int messageNumberOf(const THandle& stHandle) {
  return stHandle.isValid() ? std::stoi(stHandle.getContent()) : -1;
}

// Up to six handles with their model message numbers; a new one replaces a random old one.
template <class THandle>
class CHeldHandles {
 public:
  struct SHeld {
    THandle stHandle;
    int nMsg;
  };

  void keep(const THandle& stHandle, CChoices& rChoices) {
    const SHeld stHeld{stHandle, messageNumberOf(stHandle)};
    if (m_vecHeld.size() < 6) {
      m_vecHeld.push_back(stHeld);
    } else {
      m_vecHeld[rChoices.below(6)] = stHeld;
    }
  }

  const std::vector<SHeld>& all() const { return m_vecHeld; }

 private:
  std::vector<SHeld> m_vecHeld;
};

}  // namespace fbd_test
