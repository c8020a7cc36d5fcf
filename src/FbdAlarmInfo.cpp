/*
 * Implements two light value handles over shared alarm messages. Copying a handle copies a shared
 * pointer, not the message, and the getters read straight from the message. A handle without a
 * message is a legal state: numbers then read -1, texts read as protobuf's shared empty string,
 * and the raw-alarm list is empty. Text getters return references into the message, so these stay
 * valid only while something still owns it.
 */
#include "app_fbd/FbdAlarmInfo.h"

#include <google/protobuf/message_lite.h>

#include <utility>

#include "FbdLog.h"
#include "alarm_client/AlarmLogicState.h"

namespace tqx_app {
namespace app_fbd {

namespace {

// protobuf's own empty string: one object for every empty handle, alive while the library is.
const std::string& emptyText() { return google::protobuf::internal::GetEmptyStringAlreadyInited(); }

}  // namespace

// ---- SFbdAlarmInfo ----

SFbdAlarmInfo::SFbdAlarmInfo() = default;
// Taken by value and moved, so a temporary costs no extra reference count. A null pointer is
// accepted and gives an invalid handle.
SFbdAlarmInfo::SFbdAlarmInfo(boost::shared_ptr<const tqx_idlfile::SAlmInfoToAlmClt> ptrAlmIn)
    : ptrAlm(std::move(ptrAlmIn)) {}
SFbdAlarmInfo::SFbdAlarmInfo(const SFbdAlarmInfo& stOther) = default;
SFbdAlarmInfo& SFbdAlarmInfo::operator=(const SFbdAlarmInfo& stOther) = default;
// Moving empties the source, which then reports isValid() as false. The noexcept lets std::vector
// move handles rather than copy them when it grows.
SFbdAlarmInfo::SFbdAlarmInfo(SFbdAlarmInfo&& stOther) noexcept = default;
SFbdAlarmInfo& SFbdAlarmInfo::operator=(SFbdAlarmInfo&& stOther) noexcept = default;
SFbdAlarmInfo::~SFbdAlarmInfo() = default;

bool SFbdAlarmInfo::isValid() const { return static_cast<bool>(ptrAlm); }

bool SFbdAlarmInfo::operator==(const SFbdAlarmInfo& stOther) const {
  // The pointer test settles two handles on one message, or two empty ones, without comparing
  // text. Otherwise the uuid alone decides: two messages with the same uuid but a different status
  // compare equal, so this cannot be used to detect a changed alarm.
  return ptrAlm == stOther.ptrAlm || getUuidBase64() == stOther.getUuidBase64();
}

bool SFbdAlarmInfo::operator!=(const SFbdAlarmInfo& stOther) const { return !(*this == stOther); }

// A field that itself holds -1 looks the same as a missing message; isValid tells them apart. This
// goes for the other numeric getters too.
int SFbdAlarmInfo::getAlmType() const { return ptrAlm ? ptrAlm->alm_type() : -1; }
int SFbdAlarmInfo::getAlmStatus() const { return ptrAlm ? ptrAlm->alm_status() : -1; }
long long SFbdAlarmInfo::getTimeStamp() const { return ptrAlm ? ptrAlm->time_stamp() : -1; }
int SFbdAlarmInfo::getDomainId() const { return ptrAlm ? ptrAlm->domain_id() : -1; }
int SFbdAlarmInfo::getLocationId() const { return ptrAlm ? ptrAlm->location_id() : -1; }

EnFbdAlarmStyle SFbdAlarmInfo::getAlarmStyle() const {
  if (!ptrAlm) return EN_FBD_ALARM_STYLE_INVALID;
  const int nState = readAlmLogicState(*ptrAlm);
  // The style is looked up from the logic state rather than read from a field. An unknown state
  // gives the same INVALID as an empty handle, but only the unknown state leaves a log line.
  if (const SAlmLogicStateInfo* pInfo = findAlmLogicState(nState)) return pInfo->enStyle;
  FBD_LOG_ERROR("getAlarmStyle(): 非预期的logic_state = %d", nState);
  return EN_FBD_ALARM_STYLE_INVALID;
}

int SFbdAlarmInfo::getAppId() const { return ptrAlm ? ptrAlm->app_id() : -1; }
int SFbdAlarmInfo::getPriority() const { return ptrAlm ? ptrAlm->priority() : -1; }
// Any non-zero field value counts as true. An empty handle answers false, so it cannot be told
// from an alarm whose field is 0.
bool SFbdAlarmInfo::isWaterAlm() const { return ptrAlm ? ptrAlm->if_water_alm() != 0 : false; }
const std::string& SFbdAlarmInfo::getUuidBase64() const {
  // Both branches must be references to existing strings. A literal in place of emptyText() would
  // make the expression a temporary, and the returned reference would dangle.
  return ptrAlm ? ptrAlm->uuid_base64() : emptyText();
}
const std::string& SFbdAlarmInfo::getContent() const {
  return ptrAlm ? ptrAlm->content() : emptyText();
}
int SFbdAlarmInfo::getSubSystem() const { return ptrAlm ? ptrAlm->sub_system() : -1; }
int SFbdAlarmInfo::getDevType() const { return ptrAlm ? ptrAlm->dev_type() : -1; }
int SFbdAlarmInfo::getRegionId() const { return ptrAlm ? ptrAlm->region_id() : -1; }
const std::string& SFbdAlarmInfo::getDevGroupTag() const {
  return ptrAlm ? ptrAlm->dev_group_tag() : emptyText();
}
const std::string& SFbdAlarmInfo::getKeyIdTag() const {
  return ptrAlm ? ptrAlm->key_id_tag() : emptyText();
}
const std::string& SFbdAlarmInfo::getGraphName() const {
  return ptrAlm ? ptrAlm->graph_name() : emptyText();
}

// ---- SFbdItlAlmInfo ----

SFbdItlAlmInfo::SFbdItlAlmInfo() = default;
SFbdItlAlmInfo::SFbdItlAlmInfo(const SFbdItlAlmInfo& stOther) = default;
SFbdItlAlmInfo& SFbdItlAlmInfo::operator=(const SFbdItlAlmInfo& stOther) = default;
SFbdItlAlmInfo::SFbdItlAlmInfo(SFbdItlAlmInfo&& stOther) noexcept = default;
SFbdItlAlmInfo& SFbdItlAlmInfo::operator=(SFbdItlAlmInfo&& stOther) noexcept = default;
SFbdItlAlmInfo::~SFbdItlAlmInfo() = default;

bool SFbdItlAlmInfo::isValid() const { return static_cast<bool>(ptrItlAlm); }

bool SFbdItlAlmInfo::operator==(const SFbdItlAlmInfo& stOther) const {
  // As for SFbdAlarmInfo, equality means the same uuid, not the same content: two messages that
  // differ only in their disposal plan are equal.
  return ptrItlAlm == stOther.ptrItlAlm || getUuidBase64() == stOther.getUuidBase64();
}

bool SFbdItlAlmInfo::operator!=(const SFbdItlAlmInfo& stOther) const { return !(*this == stOther); }

int SFbdItlAlmInfo::getDomainId() const { return ptrItlAlm ? ptrItlAlm->domain_id() : -1; }
int SFbdItlAlmInfo::getPriority() const { return ptrItlAlm ? ptrItlAlm->priority() : -1; }
long long SFbdItlAlmInfo::getTimeStamp() const { return ptrItlAlm ? ptrItlAlm->time_stamp() : -1; }
const std::string& SFbdItlAlmInfo::getUuidBase64() const {
  return ptrItlAlm ? ptrItlAlm->uuid_base64() : emptyText();
}
const std::string& SFbdItlAlmInfo::getContent() const {
  return ptrItlAlm ? ptrItlAlm->content() : emptyText();
}
const std::string& SFbdItlAlmInfo::getDisposalPlan() const {
  return ptrItlAlm ? ptrItlAlm->disposal_plan() : emptyText();
}

// Returns pointers to the strings inside the message instead of copies, so the list must not be
// used after the last owner of the message is gone. Order and duplicates are kept: uuids a, b, a
// give three pointers.
std::vector<const std::string*> SFbdItlAlmInfo::getRawAlmUuid() const {
  std::vector<const std::string*> vecUuids;
  if (!ptrItlAlm) return vecUuids;
  // Reserving the known size up front means the loop needs no further allocation.
  vecUuids.reserve(ptrItlAlm->raw_alm_uuid_size());
  for (int i = 0; i < ptrItlAlm->raw_alm_uuid_size(); ++i) {
    vecUuids.push_back(&ptrItlAlm->raw_alm_uuid(i));
  }
  return vecUuids;
}

}  // namespace app_fbd
}  // namespace tqx_app
