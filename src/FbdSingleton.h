#pragma once

// The one pattern by which every interface of the library is handed out: a process-wide instance
// per interface, kept in a slot that holds only a weak reference, so an instance lives exactly as
// long as somebody holds it and the next call after the last release builds a new, empty one. Each
// slot is guarded by its interface's factory lock.
//
// Lock order of the factory locks: a factory holds its own lock while it creates and starts its
// instance, and the diagnostic-data store's and the point subscription's start-up steps, like the
// alarm source's create step, obtain the system-information interface meanwhile. So
// g_objSysInfoMutex is taken while g_objDiagDataMutex, g_objPointSubMutex or g_objAlarmSrcMutex is
// held, and never the other way round: the system-information factory calls no other factory. The
// alarm-client factory calls none either, so no other two factory locks are ever held at once.

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

namespace tqx_app {
namespace app_fbd {

// Under objFactoryMutex: returns the live instance of wpSlot; otherwise creates one with fnCreate
// (an empty result means the factory refuses), runs fnStartUp on it and stores it in the slot only
// when fnStartUp succeeds. On failure returns an empty pointer; the new instance is destroyed after
// the lock is released, since ptrNew is declared before the lock. Nothing is caught.
template <class TImpl, class FCreate, class FStartUp>
boost::shared_ptr<TImpl> getSingletonInstance(boost::mutex& objFactoryMutex,
                                              boost::weak_ptr<TImpl>& wpSlot, FCreate fnCreate,
                                              FStartUp fnStartUp) {
  boost::shared_ptr<TImpl> ptrNew;
  boost::unique_lock<boost::mutex> objLock(objFactoryMutex);
  if (boost::shared_ptr<TImpl> ptrLive = wpSlot.lock()) return ptrLive;
  ptrNew = fnCreate();
  if (!ptrNew || !fnStartUp(*ptrNew)) return boost::shared_ptr<TImpl>();
  wpSlot = ptrNew;
  return ptrNew;
}

// The usual case: the instance is default-built, object and count in one allocation.
template <class TImpl, class FStartUp>
boost::shared_ptr<TImpl> getSingletonInstance(boost::mutex& objFactoryMutex,
                                              boost::weak_ptr<TImpl>& wpSlot, FStartUp fnStartUp) {
  return getSingletonInstance(
      objFactoryMutex, wpSlot, [] { return boost::make_shared<TImpl>(); }, fnStartUp);
}

// The number of current holders of the slot's instance, 0 when there is none, read under the lock.
template <class TImpl>
long getSingletonUseCount(boost::mutex& objFactoryMutex, const boost::weak_ptr<TImpl>& wpSlot) {
  boost::lock_guard<boost::mutex> objLock(objFactoryMutex);
  return wpSlot.use_count();
}

}  // namespace app_fbd
}  // namespace tqx_app
