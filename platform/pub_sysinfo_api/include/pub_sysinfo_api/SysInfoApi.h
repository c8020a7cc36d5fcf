#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace tqx_public {

// The platform's system-information object: what the platform knows of the host and process.
class CSysInfo {
 public:
  CSysInfo(std::string strHostName, int nProcessId)
      : m_strHostName(std::move(strHostName)), m_nProcessId(nProcessId) {}
  virtual ~CSysInfo() = default;

  const std::string& getHostName() const { return m_strHostName; }
  int getProcessId() const { return m_nProcessId; }

 private:
  std::string m_strHostName;
  int m_nProcessId;
};

}  // namespace tqx_public

// Fills *pSysInfo with a new system-information object and returns true; returns false (and leaves
// *pSysInfo as it was) when the service cannot give one.
extern "C" bool createSysInfoInstance(boost::shared_ptr<tqx_public::CSysInfo>* pSysInfo);
