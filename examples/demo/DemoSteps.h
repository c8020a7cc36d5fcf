#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "app_fbd/FbdSysInfoApi.h"

// One function per interface; main runs them in the order an application would.
namespace demo {

// Creates the system-information interface and stores the running-application record. The caller
// keeps the result for the whole run, as an application must.
boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> runSysInfoDemo();

// Builds, compares and prints diagnostic keys and value keys.
void runDiagRecordsDemo();
// Raises one alarm through the alarm source and shows the stand-in service delivering it; false
// when the alarm source cannot be had or nothing was delivered.
bool runAlarmSrcDemo();
// Feeds the alarm client a short sequence of alarm and intelligent-alarm messages and prints what
// its queries answer after each step; false when the alarm client cannot be had.
bool runAlarmCltDemo();
// Subscribes points, stores values singly and in a batch, lets them go stale on a test clock,
// sweeps, reads back and splits a long key. Needs the system-information interface held.
bool runPointSubDemo();

// Seeds the group table of application strAppName in the stand-in database, then walks the
// diagnostic-data store: group list, insertion, properties, values through keys, debug answer.
void runDiagStoreDemo(const std::string& strAppName);

}  // namespace demo
