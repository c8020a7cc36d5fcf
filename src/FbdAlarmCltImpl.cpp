/*
 * Joins the alarm table and the intelligent-alarm table behind one CFbdAlarmCltApi object and
 * provides the factory for it. Control enters through getFbdAlarmCltApi, which supplies initialize
 * as the start-up step; after that, each query or message goes to exactly one of the two tables.
 * The factory and the use count share one mutex and one weak pointer, so both refer to the same
 * instance.
 */
#include "FbdAlarmCltImpl.h"

#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "FbdSingleton.h"

namespace tqx_app {
namespace app_fbd {

boost::mutex g_objAlarmCltMutex;
// Being weak, this pointer does not keep the client alive; the instance lives only as long as
// someone holds a shared pointer to it.
boost::weak_ptr<CFbdAlarmCltImpl> g_wpAlarmCltImpl;  // guarded by g_objAlarmCltMutex

int CFbdAlarmCltImpl::initialize() {
  // Any non-zero result of a table becomes 1, so the caller learns that start-up failed but not
  // which table failed.
  if (m_objAlarmDataMng.initialize() != 0) return 1;
  if (m_objItlAlmDataMng.initialize() != 0) return 1;
  return 0;
}

int CFbdAlarmCltImpl::getLastAlarm(SFbdAlarmInfo& stLastAlarm) {
  return m_objAlarmDataMng.getLastAlarm(stLastAlarm);
}

int CFbdAlarmCltImpl::getAlarmsAfter(const SFbdAlarmInfo& stLastSeen,
                                     std::vector<SFbdAlarmInfo>& vecAlarms,
                                     SFbdAlarmInfo& stLastAlarm) {
  return m_objAlarmDataMng.getAlarmsAfter(stLastSeen, vecAlarms, stLastAlarm);
}

int CFbdAlarmCltImpl::getAlarmByUuid(const std::string& strUuid, SFbdAlarmInfo& stAlarm) {
  return m_objAlarmDataMng.getAlarmByUuid(strUuid, stAlarm);
}

// The returned, confirmed and deleted queries each lock the alarm table separately, so answers
// combined from several calls may describe different moments.
bool CFbdAlarmCltImpl::isAlarmReturned(const SFbdAlarmInfo& stAlarm) {
  return m_objAlarmDataMng.isAlarmReturned(stAlarm);
}

bool CFbdAlarmCltImpl::isAlarmConfirmed(const SFbdAlarmInfo& stAlarm) {
  return m_objAlarmDataMng.isAlarmConfirmed(stAlarm);
}

bool CFbdAlarmCltImpl::isAlarmDeleted(const SFbdAlarmInfo& stAlarm) {
  return m_objAlarmDataMng.isAlarmDeleted(stAlarm);
}

// The input is a raw alarm, but the search runs in the intelligent-alarm table and under that
// table's lock alone. An alarm fetched beforehand and the result found here are therefore no joint
// snapshot of both tables.
int CFbdAlarmCltImpl::getItlAlmByRawAlm(const SFbdAlarmInfo& stRawAlm, SFbdItlAlmInfo& stItlAlm) {
  return m_objItlAlmDataMng.getItlAlmByRawAlm(stRawAlm, stItlAlm);
}

int CFbdAlarmCltImpl::getItlAlmByUuid(const std::string& strItlAlmUuid, SFbdItlAlmInfo& stItlAlm) {
  return m_objItlAlmDataMng.getItlAlmByUuid(strItlAlmUuid, stItlAlm);
}

bool CFbdAlarmCltImpl::isItlAlmBroken(const SFbdItlAlmInfo& stItlAlm) {
  return m_objItlAlmDataMng.isItlAlmBroken(stItlAlm);
}

bool CFbdAlarmCltImpl::isItlAlmDeleted(const SFbdItlAlmInfo& stItlAlm) {
  return m_objItlAlmDataMng.isItlAlmDeleted(stItlAlm);
}

// The message arrives by non-const reference, here and in the other typed message calls, so
// callers should not count on its content being unchanged afterwards.
void CFbdAlarmCltImpl::setAlarmFullSync(int nDomainId, tqx_idlfile::SAlmCltAddAlm& objMsg) {
  m_objAlarmDataMng.setAlarmFullSync(nDomainId, objMsg);
}

void CFbdAlarmCltImpl::addAlarm(tqx_idlfile::SAlmCltAddAlm& objMsg) {
  m_objAlarmDataMng.addAlarm(objMsg);
}

void CFbdAlarmCltImpl::cfmAlarm(tqx_idlfile::SAlmCltCfmAlm& objMsg) {
  m_objAlarmDataMng.cfmAlarm(objMsg);
}

void CFbdAlarmCltImpl::delAlarm(tqx_idlfile::SAlmCltDelAlm& objMsg) {
  m_objAlarmDataMng.delAlarm(objMsg);
}

void CFbdAlarmCltImpl::releaseAlarm(tqx_idlfile::SAlmCltReleaseAlm& objMsg) {
  m_objAlarmDataMng.releaseAlarm(objMsg);
}

// Takes the protobuf base class, so messages of any generated type can be passed, and only for
// reading.
void CFbdAlarmCltImpl::ignoreAlarmMsg(const google::protobuf::Message& objMsg) {
  m_objAlarmDataMng.ignoreAlarmMsg(objMsg);
}

void CFbdAlarmCltImpl::setItlAlmFullSync(int nDomainId, tqx_idlfile::SIntelliAlmAdd& objMsg) {
  m_objItlAlmDataMng.setItlAlmFullSync(nDomainId, objMsg);
}

// Uses the same message type as setItlAlmFullSync; the table can tell the two apart only by the
// method called and by the domain id that the full sync carries.
void CFbdAlarmCltImpl::addItlAlm(tqx_idlfile::SIntelliAlmAdd& objMsg) {
  m_objItlAlmDataMng.addItlAlm(objMsg);
}

void CFbdAlarmCltImpl::delItlAlm(tqx_idlfile::SIntelliAlmDel& objMsg) {
  m_objItlAlmDataMng.delItlAlm(objMsg);
}

void CFbdAlarmCltImpl::breakItlAlm(tqx_idlfile::SIntelliAlmBroken& objMsg) {
  m_objItlAlmDataMng.breakItlAlm(objMsg);
}

void CFbdAlarmCltImpl::releaseItlAlm(tqx_idlfile::SIntelliAlmRelease& objMsg) {
  m_objItlAlmDataMng.releaseItlAlm(objMsg);
}

boost::shared_ptr<CFbdAlarmCltApi> getFbdAlarmCltApi() {
  // The lambda turns initialize's 0 for success into true, since passing the integer on directly
  // would reverse its meaning.
  return getSingletonInstance(g_objAlarmCltMutex, g_wpAlarmCltImpl,
                              [](CFbdAlarmCltImpl& rImpl) { return rImpl.initialize() == 0; });
}

long getFbdAlarmCltApiUseCount() {
  return getSingletonUseCount(g_objAlarmCltMutex, g_wpAlarmCltImpl);
}

}  // namespace app_fbd
}  // namespace tqx_app
