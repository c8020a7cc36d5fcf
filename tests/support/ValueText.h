#pragma once

// The value text of an output as the tests and fuzz targets read it, without GoogleTest.

#include <boost/any.hpp>
#include <string>

#include "app_fbd/FbdDiagDataStruct.h"

namespace fbd_test {

// What getValueString gave: whether it knew the held type, the validity code and the text.
struct SRendered {
  bool bKnown;
  int nValid;
  std::string strText;
};

// The value text of an output holding objValue. The outputs start stale, so that one the call
// leaves untouched shows.
inline SRendered render(const boost::any& objValue) {
  tqx_app::app_fbd::SFbdModOutput stOutput;
  stOutput.objValue = objValue;
  SRendered stResult{false, -99, "stale"};
  stResult.bKnown = stOutput.getValueString(stResult.nValid, stResult.strText);
  return stResult;
}

}  // namespace fbd_test
