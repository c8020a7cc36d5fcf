// The alarm client that the alarm benchmarks drive, obtained from its factory as an application
// obtains it, and released with the object that holds it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdlib>

#include "app_fbd/FbdAlarmCltApi.h"

namespace fbd_bench {

class CAlarmClient {
 public:
  using TTable = tqx_app::app_fbd::CFbdAlarmCltApi;

  CAlarmClient() : m_ptrClient(tqx_app::app_fbd::getFbdAlarmCltApi()) {
    if (!m_ptrClient) std::abort();
  }
  TTable& table() { return *m_ptrClient; }

 private:
  boost::shared_ptr<TTable> m_ptrClient;
};

}  // namespace fbd_bench
