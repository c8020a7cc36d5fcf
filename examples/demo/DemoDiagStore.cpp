/*
 * Walks the diagnostic-data store through one full life of a group: seed the group table, list the
 * groups, insert the small diagram "boiler", write and read values, ask for the debug answer,
 * delete the group. The helpers build the keys and records. Blocks, inputs, outputs and properties
 * refer to each other by key values alone, so the same diagram name, instance name and port must
 * be spelled alike wherever they are built. Group id 1 ties the seeded row, the module infos and
 * the later queries together.
 */
#include <boost/make_shared.hpp>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "DemoSteps.h"
#include "app_fbd/FbdDiagDataApi.h"
#include "rdb_api/RdbControl.h"

namespace demo {

namespace {

using namespace tqx_app::app_fbd;

// A text longer than its array is cut to leave the last byte free. strncpy does not write that
// byte here, so the terminating zero has to come from how SFbdGroupInfo initialises itself.
SFbdGroupInfo groupRecord(int nId, const char* pszName, const char* pszDesc) {
  SFbdGroupInfo stGroup;
  stGroup.Id = nId;
  stGroup.BusinessType = 1;
  std::strncpy(stGroup.Name, pszName, sizeof stGroup.Name - 1);
  std::strncpy(stGroup.Desc, pszDesc, sizeof stGroup.Desc - 1);
  return stGroup;
}

// Plays the platform: the application's group table in the real-time database.
void seedGroupTable(const std::string& strAppName) {
  // Rows travel as the raw bytes of SFbdGroupInfo, so the record size declared here and the size
  // passed with each append must be the same.
  tqx_dbms::rdb_control::createTable(strAppName, "fbd_group", sizeof(SFbdGroupInfo));
  for (const SFbdGroupInfo& stGroup :
       {groupRecord(1, "boiler", "boiler house"), groupRecord(2, "pumps", "pump station"),
        groupRecord(3, "valves", "valve yard")}) {
    tqx_dbms::rdb_control::appendRecord(strAppName, "fbd_group", &stGroup, sizeof stGroup);
  }
}

SFbdModKey modKey(const char* pszDiagram, const char* pszInstance) {
  SFbdModKey stKey;
  stKey.strDiagramName = pszDiagram;
  stKey.strInstanceName = pszInstance;
  return stKey;
}

SFbdModOutputKey outputKey(const char* pszDiagram, const char* pszInstance, int nPort) {
  SFbdModOutputKey stKey;
  stKey.nOutPortIndex = nPort;
  stKey.stModKey = modKey(pszDiagram, pszInstance);
  return stKey;
}

// Diagram "boiler": a sensor whose output 1 feeds input 1 of a PID block with outputs 1 and 2.
SFbdGroupData boilerGroup() {
  // Both module infos carry group id 1, the id that the queries and the deletion in
  // runDiagStoreDemo use.
  SFbdGroupData stData;
  for (const char* pszInstance : {"sensor", "pid"}) {
    auto ptrInfo = boost::make_shared<SFbdModInfo>();
    ptrInfo->nGroupId = 1;
    ptrInfo->stModKey = modKey("boiler", pszInstance);
    stData.vecModInfo.push_back(ptrInfo);
  }
  // The link is stored on the input side only: the PID's input names the key of the output that
  // feeds it. That key has to equal one of the output keys added below, otherwise the input has no
  // source to resolve to.
  auto ptrInput = boost::make_shared<SFbdModInput>();
  ptrInput->stInputKey.nInPortIndex = 1;
  ptrInput->stInputKey.stModKey = modKey("boiler", "pid");
  ptrInput->stSrcOutputKey = outputKey("boiler", "sensor", 1);
  stData.vecModInput.push_back(ptrInput);
  for (const SFbdModOutputKey& stKey :
       {outputKey("boiler", "sensor", 1), outputKey("boiler", "pid", 1),
        outputKey("boiler", "pid", 2)}) {
    auto ptrOutput = boost::make_shared<SFbdModOutput>();
    ptrOutput->stOutputKey = stKey;
    stData.vecModOutput.push_back(ptrOutput);
  }
  auto ptrProperty = boost::make_shared<SFbdModProperty>();
  ptrProperty->stPropertyKey.strPropName = "Kp";
  ptrProperty->stPropertyKey.stModKey = modKey("boiler", "pid");
  ptrProperty->strValue = "0.8";
  stData.vecModProperty.push_back(ptrProperty);
  return stData;
}

}  // namespace

void runDiagStoreDemo(const std::string& strAppName) {
  std::cout << "== diagnostic-data store ==\n";
  seedGroupTable(strAppName);
  boost::shared_ptr<CFbdDiagDataApi> ptrStore = getFbdDiagDataApi();
  // Everything below dereferences the store, so the demo ends here without one.
  if (!ptrStore) {
    std::cout << "getFbdDiagDataApi() gave no store\n";
    return;
  }

  std::vector<SFbdGroupInfo> vecGroups;
  std::cout << "getAllGroupInfo() = " << ptrStore->getAllGroupInfo(vecGroups) << ", "
            << vecGroups.size() << " groups\n";
  for (const SFbdGroupInfo& stGroup : vecGroups) {
    std::cout << "  group " << stGroup.Id << " " << stGroup.Name << " (" << stGroup.Desc << ")\n";
  }

  // at(0) throws std::out_of_range if the group list came back empty. The first group listed is
  // taken to be group 1, matching the module infos.
  ptrStore->insertAllDataByGroup(vecGroups.at(0), boilerGroup());
  std::vector<SFbdModInfo> vecModInfo;
  ptrStore->getModuleInfoByGroup(1, vecModInfo);
  std::cout << "group 1 holds " << vecModInfo.size() << " modules\n";
  std::string strKp;
  ptrStore->getModProperty(SFbdModPropKey{"Kp", modKey("boiler", "pid")}, strKp);
  std::cout << "boiler.pid.Kp = " << strKp << "\n";

  // An output is addressed in two steps: its key is turned into a value key, and values are then
  // written through that. The sensor gets a number and the PID a text; PID output 2 gets nothing.
  SFbdValueKey stSensorKey;
  SFbdValueKey stPidKey;
  ptrStore->getValKeyByModOutput(outputKey("boiler", "sensor", 1), stSensorKey);
  ptrStore->getValKeyByModOutput(outputKey("boiler", "pid", 1), stPidKey);
  ptrStore->setNumericValByKey(stSensorKey, SFbdNumericValue{0, 81.25});
  ptrStore->setStringValByKey(stPidKey, SFbdStringValue{0, "auto"});

  // Nothing was written for this input itself. It is wired to sensor output 1, so the number to
  // expect is the 81.25 stored above.
  SFbdModInputKey stPidInput;
  stPidInput.nInPortIndex = 1;
  stPidInput.stModKey = modKey("boiler", "pid");
  SFbdValueKey stInputKey;
  ptrStore->getValKeyByModInput(stPidInput, stInputKey);
  SFbdNumericValue stSeen;
  ptrStore->getNumericValByKey(stInputKey, stSeen);
  std::cout << "input " << stPidInput.toString() << " reads " << stInputKey.toString() << " = "
            << stSeen.dValue << " (writable: " << (stInputKey.bWritable ? "yes" : "no") << ")\n";
  // The result code is printed, not checked, so that it can be read next to the writable flag of
  // the same key.
  std::cout << "writing through the input's key gives "
            << ptrStore->setNumericValByKey(stInputKey, SFbdNumericValue{0, 1.0}) << "\n";

  // The answer has one block per output of the diagram. An output that holds no value is answered
  // with the text "unknown" and code 2, unlike sensor output 1, which gives "81.25" with code 0.
  tqx_idlfile::SFBDDebugRequest stRequest;
  stRequest.set_ngroupid(1);
  stRequest.set_sdiagramname("boiler");
  tqx_idlfile::SFBDDebugResponse stResponse;
  ptrStore->getDebugResponse(stRequest, stResponse);
  std::cout << "debug answer for diagram " << stResponse.sdiagramname() << ":\n";
  for (const tqx_idlfile::SFBDDebugData& stBlock : stResponse.vecblock()) {
    std::cout << "  " << stBlock.sinstancename() << "." << stBlock.noutportindex() << " = "
              << stBlock.svalue() << " (valid " << stBlock.nvalid() << ")\n";
  }

  ptrStore->deleteAllDataByGroup(1);
  // vecModInfo still holds the modules of the first query, so the count printed here depends on
  // the call replacing them.
  ptrStore->getModuleInfoByGroup(1, vecModInfo);
  std::cout << "after deleting group 1 it holds " << vecModInfo.size() << " modules\n";
}

}  // namespace demo
