#pragma once

// Test and demo control of the system-information stand-in. Never included by the library.

namespace tqx_public {
namespace sysinfo_control {

// The next nCount calls of createSysInfoInstance fail.
void failNextCreateSysInfo(int nCount);

// Number of createSysInfoInstance calls since the process started.
long getCreateSysInfoCallCount();

}  // namespace sysinfo_control
}  // namespace tqx_public
