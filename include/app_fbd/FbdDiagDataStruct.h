#pragma once

// The records through which an application describes the modules of its function-block diagrams to
// the diagnostic-data store, the keys the store finds them by, the values of module outputs, the
// group record of the real-time database table "fbd_group", and the value key.
//
// Thread safety: no operation here takes a lock. Const operations on records that nobody changes
// may run on any number of threads at once; the store's table locks guard the records it shares.

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "app_fbd/FbdAlarmInfo.h"
#include "app_fbd/FbdExport.h"

namespace tqx_app {
namespace app_fbd {

// A module instance within a diagram. Orders by diagram name, then instance name, byte by byte.
struct APP_FBD_EXPORT SFbdModKey {
  std::string strDiagramName;
  std::string strInstanceName;

  bool operator<(const SFbdModKey& stOther) const {
    const int nDiagramOrder = strDiagramName.compare(stOther.strDiagramName);
    if (nDiagramOrder != 0) return nDiagramOrder < 0;
    return strInstanceName < stOther.strInstanceName;
  }
  bool operator==(const SFbdModKey& stOther) const {
    return strDiagramName == stOther.strDiagramName && strInstanceName == stOther.strInstanceName;
  }
  // Both names are set.
  bool isValid() const { return !strDiagramName.empty() && !strInstanceName.empty(); }
  // "diagram.instance", nothing escaped: for log records, never parsed back.
  std::string toString() const { return strDiagramName + "." + strInstanceName; }
};

namespace detail {
// Port keys order by module, then by port as a signed number, and print as "module.port".
inline bool isPortKeyLess(const SFbdModKey& stLeft, int nLeftPort, const SFbdModKey& stRight,
                          int nRightPort) {
  if (!(stLeft == stRight)) return stLeft < stRight;
  return nLeftPort < nRightPort;
}
inline std::string portKeyText(const SFbdModKey& stModKey, int nPortIndex) {
  return stModKey.toString() + "." + std::to_string(nPortIndex);
}
}  // namespace detail

// An input port of a module. Valid when the module key is valid and the port is above 0.
struct APP_FBD_EXPORT SFbdModInputKey {
  int nInPortIndex = -1;
  SFbdModKey stModKey;

  bool operator<(const SFbdModInputKey& stOther) const {
    return detail::isPortKeyLess(stModKey, nInPortIndex, stOther.stModKey, stOther.nInPortIndex);
  }
  bool isValid() const { return nInPortIndex > 0 && stModKey.isValid(); }
  // "diagram.instance.port", the port in decimal.
  std::string toString() const { return detail::portKeyText(stModKey, nInPortIndex); }
};

// An output port of a module; a default key (port -1, empty names) is invalid and reads "..-1".
struct APP_FBD_EXPORT SFbdModOutputKey {
  int nOutPortIndex = -1;
  SFbdModKey stModKey;

  bool operator<(const SFbdModOutputKey& stOther) const {
    return detail::isPortKeyLess(stModKey, nOutPortIndex, stOther.stModKey, stOther.nOutPortIndex);
  }
  bool operator==(const SFbdModOutputKey& stOther) const {
    return nOutPortIndex == stOther.nOutPortIndex && stModKey == stOther.stModKey;
  }
  bool isValid() const { return nOutPortIndex > 0 && stModKey.isValid(); }
  // "diagram.instance.port", the port in decimal.
  std::string toString() const { return detail::portKeyText(stModKey, nOutPortIndex); }
};

// A named property of a module. Valid when the module key is valid and the name is set.
struct APP_FBD_EXPORT SFbdModPropKey {
  std::string strPropName;
  SFbdModKey stModKey;

  bool operator<(const SFbdModPropKey& stOther) const {
    if (!(stModKey == stOther.stModKey)) return stModKey < stOther.stModKey;
    return strPropName < stOther.strPropName;
  }
  bool isValid() const { return !strPropName.empty() && stModKey.isValid(); }
  // "diagram.instance.property".
  std::string toString() const { return stModKey.toString() + "." + strPropName; }
};

// A module of a group. The library reads only nGroupId and stModKey; the other fields are the
// application's, carried along whenever the record is copied.
struct APP_FBD_EXPORT SFbdModInfo {
  int32_t nModId = -1;
  int nGroupId = -1;
  int32_t nModType = -1;
  int32_t nExecOrder = -1;
  std::string strModTypeName;
  SFbdModKey stModKey;

  const std::string& getDiagramName() const { return stModKey.strDiagramName; }
};

// An input and the output it is wired to.
struct APP_FBD_EXPORT SFbdModInput {
  SFbdModInputKey stInputKey;
  SFbdModOutputKey stSrcOutputKey;

  const std::string& getDiagramName() const { return stInputKey.stModKey.strDiagramName; }
};

// A value of an output: a number.
struct APP_FBD_EXPORT SFbdNumericValue {
  int nValid = 2;  // the application's validity code; 2: no value
  double dValue = 0.0;
};

// A value of an output: a text.
struct APP_FBD_EXPORT SFbdStringValue {
  int nValid = 2;  // the application's validity code; 2: no value
  std::string strValue;
};

// A value of an output: a list of alarms, in the application's order. Copies share the alarm
// messages.
struct APP_FBD_EXPORT SFbdAlarmValue {
  int nValid = 2;  // the application's validity code; 2: no value
  std::vector<SFbdAlarmInfo> vecAlarm;
};

// An output and its current value: empty, or exactly one SFbdNumericValue, SFbdStringValue or
// SFbdAlarmValue. The store's output-table lock guards objValue of a record the store holds.
struct APP_FBD_EXPORT SFbdModOutput {
  SFbdModOutputKey stOutputKey;
  boost::any objValue;

  const std::string& getDiagramName() const { return stOutputKey.stModKey.strDiagramName; }

  // Renders objValue for the debug answer: sets nValid to the value's validity code and strValue
  // to its text, and returns true. A number reads as printf's "%f" in the C locale ("." whatever
  // the process locale) without trailing zeros and point; a text as itself; an alarm list as its
  // count, " , " and the time of its last alarm as "%Y%m%d-%H:%M:%S" ("null" for an empty list;
  // "out of range", with an ERROR record, for a shown date outside the years 1400 to 9999). The
  // time is UTC moved by the whole hours of the local zone's offset, taken once per process at the
  // first rendering of a non-empty list. An empty objValue or one of another type logs an ERROR and
  // gives nValid 2, "unknown" and false. Internal to the library: the caller holds the lock that
  // guards objValue.
  APP_FBD_HIDDEN bool getValueString(int& nValid, std::string& strValue) const;
};

// A property and its value as text.
struct APP_FBD_EXPORT SFbdModProperty {
  SFbdModPropKey stPropertyKey;
  std::string strValue;

  const std::string& getDiagramName() const { return stPropertyKey.stModKey.strDiagramName; }
};

// The records of one group as the application hands them to the store. Every pointer must be set.
struct APP_FBD_EXPORT SFbdGroupData {
  std::vector<boost::shared_ptr<SFbdModInfo>> vecModInfo;
  std::vector<boost::shared_ptr<SFbdModInput>> vecModInput;
  std::vector<boost::shared_ptr<SFbdModOutput>> vecModOutput;
  std::vector<boost::shared_ptr<SFbdModProperty>> vecModProperty;
};

// One record of the real-time database table "fbd_group", copied to and from the database's buffer
// as raw bytes: 248 bytes, native byte order. The texts are NUL-terminated when they are shorter
// than their array; a reader must not look past the array. The library reads Id, Name, Desc and
// BusinessType only; the other columns are carried unread.
struct APP_FBD_EXPORT SFbdGroupInfo {
  int32_t Id = -1;
  char Name[64] = {};
  char Desc[128] = {};
  int32_t BusinessType = -1;
  int32_t Reserved1 = -1;
  int32_t Reserved2 = -1;
  char ReservedText[32] = {};
  int32_t Reserved3 = -1;
  int32_t Reserved4 = -1;
};

static_assert(sizeof(SFbdGroupInfo) == 248, "SFbdGroupInfo is the 248-byte table record");
static_assert(alignof(SFbdGroupInfo) == 4, "SFbdGroupInfo is 4-byte aligned");
static_assert(std::is_standard_layout<SFbdGroupInfo>::value &&
                  std::is_trivially_copyable<SFbdGroupInfo>::value,
              "SFbdGroupInfo is copied as raw bytes");
static_assert(offsetof(SFbdGroupInfo, Id) == 0 && offsetof(SFbdGroupInfo, Name) == 4 &&
                  offsetof(SFbdGroupInfo, Desc) == 68 &&
                  offsetof(SFbdGroupInfo, BusinessType) == 196 &&
                  offsetof(SFbdGroupInfo, Reserved1) == 200 &&
                  offsetof(SFbdGroupInfo, Reserved2) == 204 &&
                  offsetof(SFbdGroupInfo, ReservedText) == 208 &&
                  offsetof(SFbdGroupInfo, Reserved3) == 240 &&
                  offsetof(SFbdGroupInfo, Reserved4) == 244,
              "SFbdGroupInfo keeps the column offsets of the table record");

// The handle on one output's value, handed out by the diagnostic-data store: it shares the output
// record itself, so it keeps the record alive and reads or writes it without a table search.
// bWritable plays no part in comparing, testing or printing a key.
struct APP_FBD_EXPORT SFbdValueKey {
  bool bWritable;                                 // values may be set through this key
  boost::shared_ptr<SFbdModOutput> ptrModOutput;  // the store's record; empty in a default key

  // Not writable, no record.
  SFbdValueKey();
  SFbdValueKey(const SFbdValueKey& stOther);
  // Takes the record over and copies the flag: the source keeps its flag, its pointer is emptied.
  SFbdValueKey(SFbdValueKey&& stOther) noexcept;
  SFbdValueKey& operator=(const SFbdValueKey& stOther);
  SFbdValueKey& operator=(SFbdValueKey&& stOther) noexcept;
  ~SFbdValueKey();

  // True only when both keys hold a record and the records' output keys are equal.
  bool operator==(const SFbdValueKey& stOther) const;
  // True only when both keys hold a record and this record's output key orders first.
  bool operator<(const SFbdValueKey& stOther) const;
  // The key holds a record whose output key is valid.
  bool isValid() const;
  // "null" without a record, else the record's output key text ("diagram.instance.port").
  std::string toString() const;
};

}  // namespace app_fbd
}  // namespace tqx_app
