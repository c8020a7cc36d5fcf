#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace tqx_service {

// The platform's data-processing service of one application: manual values that override points,
// and the processing steps that the application triggers. Every operation but startService,
// isServiceReady and getAppName answers only once the service is started.
//
// Thread safety: every operation may be called from any number of threads at once.
class CDataProcessApi {
 public:
  // Connects the service; returns 0 when it is ready, otherwise an error code.
  virtual int startService() = 0;

  // Disconnects the service; later operations fail until it is started again.
  virtual void stopService() = 0;

  virtual bool isServiceReady() const = 0;

  // The application the service was opened for.
  virtual const std::string& getAppName() const = 0;

  // Overrides the point strKeyIdTag with dValue. Returns 0, or 1 when the service is not started.
  virtual int setManualValue(const std::string& strKeyIdTag, double dValue) = 0;

  // Ends the override of strKeyIdTag. Returns 0, or 1 when the service is not started or the point
  // has no override.
  virtual int clearManualValue(const std::string& strKeyIdTag) = 0;

  // Copies the override of strKeyIdTag to dValue and returns 0; returns 1 and leaves dValue as it
  // was when the service is not started or the point has no override.
  virtual int getManualValue(const std::string& strKeyIdTag, double& dValue) const = 0;

  // Number of processing steps run since the service was opened.
  virtual long getExecutedProcCount() const = 0;

  // Runs the processing step nProcNo with the option word nOption, for the whole application when
  // bWholeApp, otherwise for the calling process only. Returns the step's result; -1 when the
  // service is not started.
  virtual int execDataProc(bool bWholeApp, int nProcNo, int nOption) = 0;

  // Declared after the operations so that they keep their places from the first.
  virtual ~CDataProcessApi() = default;
};

// The data-processing service of strAppName: the one already open while somebody holds it,
// otherwise a new, not yet started one. An empty pointer when the service cannot be reached.
boost::shared_ptr<CDataProcessApi> getDataProcInstance(std::string strAppName);

}  // namespace tqx_service
