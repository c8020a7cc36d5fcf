#pragma once

#include <boost/shared_ptr.hpp>

#include "app_fbd/FbdSysInfoApi.h"

namespace tqx_app {
namespace app_fbd {

// Holds the platform's system-information object and the running-application record. No lock: the
// object is set once by the factory, and the record is set before other threads read it.
class CFbdSysInfoImpl : public CFbdSysInfoApi {
 public:
  CFbdSysInfoImpl() = default;
  ~CFbdSysInfoImpl() override = default;  // the record first, then the platform object

  // The factory's start-up step: asks the platform for its system-information object.
  bool createPlatformObject();

  tqx_public::CSysInfo& getSysInfo() override;
  const tqx_public::SRunAppInfo& getCurrentRunAppInfo() override;
  void setCurrentRunAppInfo(const tqx_public::SRunAppInfo& stRunAppInfo) override;

 private:
  boost::shared_ptr<tqx_public::CSysInfo> m_ptrSysInfo;  // empty until createPlatformObject
  tqx_public::SRunAppInfo m_stRunAppInfo;
};

}  // namespace app_fbd
}  // namespace tqx_app
