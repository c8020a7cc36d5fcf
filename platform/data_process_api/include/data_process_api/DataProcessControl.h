#pragma once

#include <string>
#include <vector>

// Test and demo control of the data-processing stand-in. Never included by the library.
namespace tqx_service {
namespace dataproc_control {

// One execDataProc call with its arguments and the service it reached.
struct SExecDataProcCall {
  std::string strAppName;
  bool bWholeApp;
  int nProcNo;
  int nOption;
};

// The next nCount calls of getDataProcInstance give an empty pointer.
void failNextGetInstance(int nCount);

// The next nCount calls of startService return nErrorCode (not 0) and leave the service stopped.
void failNextStart(int nCount, int nErrorCode);

// What execDataProc of a started service returns from now on (0 at first).
void setExecDataProcResult(int nResult);

// The application names getDataProcInstance was given, in order.
std::vector<std::string> getRequestedAppNames();

// Every execDataProc call, in order.
std::vector<SExecDataProcCall> getExecDataProcCalls();

// Number of startService calls.
long getStartCallCount();

// Forgets the requested names, the execDataProc calls and the start count.
void clearJournal();

// Number of service objects that exist now.
long getLiveServiceCount();

}  // namespace dataproc_control
}  // namespace tqx_service
