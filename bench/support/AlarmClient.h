// The alarm table that the alarm benchmarks drive, behind one accessor.
#pragma once

#include <cstdlib>

#include "alarm_client/AlarmDataMng.h"

namespace fbd_bench {

class CAlarmClient {
 public:
  using TTable = tqx_app::app_fbd::CAlarmDataMng;

  CAlarmClient() {
    if (m_objTable.initialize() != 0) std::abort();
  }
  TTable& table() { return m_objTable; }

 private:
  TTable m_objTable;
};

}  // namespace fbd_bench
