#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace tqx_public {

// The platform's record of the running application. A new record is all zero, false and empty;
// an empty strAppName means the record was never set.
struct SRunAppInfo {
  int32_t nDomainId = 0;          // the domain the application runs in
  bool bIsMainApp = false;        // the application is the main one of a redundant pair
  int32_t nAppId = 0;             // the application's number within its domain
  std::string strAppName;         // the application's name
  int32_t nProcessId = 0;         // the process the application runs in
  bool bIsRedundant = false;      // the application runs as a redundant pair
  std::string strHostName;        // the host the application runs on
  std::string strAppDesc;         // free description of the application
  int32_t nNodeId = 0;            // the node of the host within the platform
  std::set<int> setSubSystemIds;  // the sub systems the application serves
};

}  // namespace tqx_public
