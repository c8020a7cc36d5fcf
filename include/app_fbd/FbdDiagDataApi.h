#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "app_fbd/FbdDiagDataStruct.h"
#include "app_fbd/FbdExport.h"
#include "idl_files/FbdDebug.pb.h"

namespace tqx_app {
namespace app_fbd {

// The diagnostic-data store: the module infos, inputs, outputs (with their current values) and
// properties of the application's diagram groups, the group list of the real-time database table
// "fbd_group", and the answer to debug requests.
//
// The store shares the records that the application hands in (it copies no record): values written
// through a value key are seen through the application's own pointers, and records removed from the
// store live on while the application or a value key holds them. The application must not change
// the key fields of a record it has handed in.
//
// Thread safety: every operation may run on any thread at once with any other. Each of the four
// tables has its own reader/writer lock; queries take it shared, insertion, deletion and the value
// setters exclusive. Values are read and written whole under the output table's lock.
//
// Results: 0 success, 1 failure or not found; failures are logged at ERROR level.
class APP_FBD_EXPORT CFbdDiagDataApi {
 public:
  CFbdDiagDataApi() = default;
  virtual ~CFbdDiagDataApi() = default;

  // strValue becomes the text of the property stPropertyKey; it is cleared first and stays empty on
  // failure: an invalid key (property name or a name of the module key empty) or no such property.
  virtual int getModProperty(const SFbdModPropKey& stPropertyKey, std::string& strValue) const = 0;

  // Fills stValueKey with a read-only key to the output that input stInputKey is wired to. The
  // key's pointer is emptied first and stays empty when stInputKey is invalid (port 0 or below, or
  // a name empty), or the input or its wired output is not stored; its flag is then left as it was.
  virtual int getValKeyByModInput(const SFbdModInputKey& stInputKey,
                                  SFbdValueKey& stValueKey) const = 0;

  // Fills stValueKey with a writable key to output stOutputKey; emptied and left empty on an
  // invalid or unknown output key, with the flag as it was.
  virtual int getValKeyByModOutput(const SFbdModOutputKey& stOutputKey,
                                   SFbdValueKey& stValueKey) const = 0;

  // The getters copy the value held by the key's output into the caller's record when it is exactly
  // of the record's type. Their record's nValid is set to 2 first; on failure (an invalid key, or
  // the output holding nothing or another type) that is the only field changed.
  virtual int getNumericValByKey(const SFbdValueKey& stValueKey,
                                 SFbdNumericValue& stNumericValue) const = 0;
  // The setters replace the output's value with a copy of the given record, whatever type it held
  // before. They refuse invalid keys and keys obtained from an input (not writable).
  virtual int setNumericValByKey(const SFbdValueKey& stValueKey,
                                 const SFbdNumericValue& stNumericValue) = 0;
  virtual int getStringValByKey(const SFbdValueKey& stValueKey,
                                SFbdStringValue& stStringValue) const = 0;
  virtual int setStringValByKey(const SFbdValueKey& stValueKey,
                                const SFbdStringValue& stStringValue) = 0;
  // The alarm list is copied whole; the copied handles share their alarm messages.
  virtual int getAlarmValByKey(const SFbdValueKey& stValueKey,
                               SFbdAlarmValue& stAlarmValue) const = 0;
  virtual int setAlarmValByKey(const SFbdValueKey& stValueKey,
                               const SFbdAlarmValue& stAlarmValue) = 0;

  // Replaces vecGroupInfo with every record of the real-time database table "fbd_group", in the
  // database's order (cleared when it has none). On failure (the table cannot be opened, the query
  // fails or its records are not SFbdGroupInfo records) vecGroupInfo is left as it was.
  virtual int getAllGroupInfo(std::vector<SFbdGroupInfo>& vecGroupInfo) const = 0;

  // Replaces vecModInfo with copies of the module infos of group nGroupId, in stored order. Always
  // 0; a group without module infos gives an empty vector and a WARN record.
  virtual int getModuleInfoByGroup(const int nGroupId,
                                   std::vector<SFbdModInfo>& vecModInfo) const = 0;

  // Removes the module infos of group nGroupId and every input, output and property of the diagrams
  // that they name, whichever group those belong to. Always 0; a group without module infos removes
  // nothing and logs a WARN record.
  virtual int deleteAllDataByGroup(const int nGroupId) = 0;

  // Stores the records of stGroupData, sharing the pointers; stGroupInfo is only logged. A record
  // whose key is already stored (or a null pointer) is skipped with an ERROR record; the stored
  // record stays and the rest is stored. Always 0; stGroupData is left unchanged.
  virtual int insertAllDataByGroup(const SFbdGroupInfo& stGroupInfo,
                                   const SFbdGroupData& stGroupData) = 0;

  // Sets stResponse's group id and diagram name to stRequest's and appends one block per output of
  // that diagram, in stored order: instance name, port, value text and validity code ("unknown" and
  // 2 for an output without a value of a known type). Blocks already in stResponse stay. Always 0.
  virtual int getDebugResponse(const tqx_idlfile::SFBDDebugRequest& stRequest,
                               tqx_idlfile::SFBDDebugResponse& stResponse) const = 0;
};

// The process-wide store: the live one, or a new empty one, or an empty pointer (ERROR record) when
// no system-information interface is held or its record has no application name.
APP_FBD_EXPORT boost::shared_ptr<CFbdDiagDataApi> getFbdDiagDataApi();

}  // namespace app_fbd
}  // namespace tqx_app
