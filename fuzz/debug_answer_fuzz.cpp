// The debug answer of the diagnostic-data store after group insertions, deletions and value
// changes decoded from the input, against a plain list of the outputs that must be stored: for the
// requested diagram exactly its outputs in insertion order, each with its instance, port, value
// text and validity code, after the blocks the response already held.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ValueTextReference.h"
#include "app_fbd/FbdDiagDataApi.h"
#include "support/Builders.h"
#include "support/LogCapture.h"
#include "support/ModelChoices.h"
#include "support/RunningApp.h"

namespace {

using namespace tqx_app::app_fbd;

// Few names, so that inputs often hit the same diagram again. The last one is three bytes long
// with a NUL inside: code that treats names as C strings would take it for "A".
const std::vector<std::string>& diagramPool() {
  static const std::vector<std::string> vecNames = {"A", "B", "", std::string("A\0z", 3)};
  return vecNames;
}
const std::vector<std::string>& instancePool() {
  static const std::vector<std::string> vecNames = {"m1", "m2", ""};
  return vecNames;
}

// The pool must not be empty, since the index is drawn below its size.
const std::string& pickFrom(fbd_test::CChoices& rChoices, const std::vector<std::string>& vecPool) {
  return vecPool[rChoices.below(static_cast<uint32_t>(vecPool.size()))];
}

int pickPort(fbd_test::CChoices& rChoices) {
  static const int arrPorts[] = {
      1, 2, 3, -1, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // The bound 7 is the length of arrPorts and has to change with it.
  return arrPorts[rChoices.below(7)];
}

// What the store must hold: module infos and outputs in the order they were stored.
struct SModel {
  struct SInfo {
    int nGroupId;
    SFbdModKey stKey;
  };
  std::vector<SInfo> vecInfos;
  // These are the very pointers handed to the store, not copies. A value set through the store
  // therefore shows up here too, and one set here shows up in the store's answer.
  std::vector<boost::shared_ptr<SFbdModOutput>> vecOutputs;

  // The first record with a given key wins; a later one is ignored, even within the same group.
  // Infos and outputs are judged separately, so an output is kept although no module info names
  // its diagram.
  void insert(const SFbdGroupData& stGroup) {
    for (const auto& ptrInfo : stGroup.vecModInfo) {
      bool bKnown = false;
      for (const SInfo& stInfo : vecInfos) bKnown = bKnown || stInfo.stKey == ptrInfo->stModKey;
      if (!bKnown) vecInfos.push_back({ptrInfo->nGroupId, ptrInfo->stModKey});
    }
    for (const auto& ptrOutput : stGroup.vecModOutput) {
      bool bKnown = false;
      for (const auto& ptrStored : vecOutputs) {
        bKnown = bKnown || ptrStored->stOutputKey == ptrOutput->stOutputKey;
      }
      if (!bKnown) vecOutputs.push_back(ptrOutput);
    }
  }

  // The outputs of every diagram that a module info of the group names go, whatever their group.
  void remove(int nGroupId) {
    // Example: groups 1 and 2 each have an info for diagram "A". Removing group 1 drops all
    // outputs of "A", while the info of group 2 stays. Outputs of a diagram that no info of the
    // group names are left alone.
    std::vector<std::string> vecDiagrams;
    std::vector<SInfo> vecKept;
    for (const SInfo& stInfo : vecInfos) {
      if (stInfo.nGroupId == nGroupId) {
        vecDiagrams.push_back(stInfo.stKey.strDiagramName);
      } else {
        vecKept.push_back(stInfo);
      }
    }
    vecInfos.swap(vecKept);
    std::vector<boost::shared_ptr<SFbdModOutput>> vecOutputsKept;
    for (const auto& ptrOutput : vecOutputs) {
      bool bGoes = false;
      for (const std::string& strDiagram : vecDiagrams) {
        bGoes = bGoes || ptrOutput->getDiagramName() == strDiagram;
      }
      if (!bGoes) vecOutputsKept.push_back(ptrOutput);
    }
    vecOutputs.swap(vecOutputsKept);
  }
};

// Returns an empty string when the answer agrees with the model, else the first difference found.
// The request is drawn from the choices, so a comparison also uses up input.
std::string compareAnswer(CFbdDiagDataApi& rStore, const SModel& stModel,
                          fbd_test::CLogCapture& rCapture, fbd_test::CChoices& rChoices) {
  tqx_idlfile::SFBDDebugRequest stRequest;
  // The group id may be any number: it must be echoed, but the blocks expected below are chosen by
  // diagram name alone.
  stRequest.set_ngroupid(fbd_test::awkwardInt(rChoices));
  // "C" is not in the pool, so nothing is ever stored for it and the answer must add no block.
  stRequest.set_sdiagramname(rChoices.chance(5) ? std::string("C")
                                                : pickFrom(rChoices, diagramPool()));
  tqx_idlfile::SFBDDebugResponse stResponse;
  // The response is filled beforehand to show two things: group id and diagram name must be
  // overwritten, while the block already there must stay in first place.
  stResponse.set_ngroupid(-99);
  stResponse.set_sdiagramname("earlier");
  stResponse.add_vecblock()->set_sinstancename("earlier block");
  // Drops the records of earlier steps, so that only those of this one call are compared.
  rCapture.clear();
  if (rStore.getDebugResponse(stRequest, stResponse) != 0) return "result not 0";
  if (stResponse.ngroupid() != stRequest.ngroupid() ||
      stResponse.sdiagramname() != stRequest.sdiagramname()) {
    return "group id or diagram name not echoed";
  }
  if (stResponse.vecblock_size() < 1 || stResponse.vecblock(0).sinstancename() != "earlier block") {
    return "the earlier block is gone";
  }
  // Starts behind the preset block and advances only for outputs of the requested diagram. With
  // outputs of "A", "B", "A" and a request for "A", blocks 1 and 2 are compared and nBlock ends at
  // 3, which must be the block count.
  int nBlock = 1;
  std::vector<fbd_test::SExpectedRecord> vecExpectedLog;
  for (const auto& ptrOutput : stModel.vecOutputs) {
    if (ptrOutput->getDiagramName() != stRequest.sdiagramname()) continue;
    if (nBlock >= stResponse.vecblock_size()) return "too few blocks";
    const auto& stBlock = stResponse.vecblock(nBlock++);
    const fbd_fuzz::SRendering stExpected = fbd_fuzz::expectedRendering(*ptrOutput);
    // Collected in output order, the order in which the store is expected to log while it renders.
    if (!stExpected.strLogText.empty()) {
      vecExpectedLog.push_back({log4cplus::ERROR_LOG_LEVEL, stExpected.strLogText});
    }
    if (stBlock.sinstancename() != ptrOutput->stOutputKey.stModKey.strInstanceName ||
        stBlock.noutportindex() != ptrOutput->stOutputKey.nOutPortIndex ||
        stBlock.svalue() != stExpected.strText || stBlock.nvalid() != stExpected.nValid) {
      // nBlock has already moved on, hence the minus one.
      return "block " + std::to_string(nBlock - 1) + ": \"" + stBlock.svalue() + "\" " +
             std::to_string(stBlock.nvalid()) + ", expected \"" + stExpected.strText + "\" " +
             std::to_string(stExpected.nValid);
    }
  }
  if (nBlock != stResponse.vecblock_size()) return "too many blocks";
  return fbd_test::logDifference(rCapture, vecExpectedLog);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::renderInUtc();
  fbd_fuzz::silenceConsoleLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // Both objects are built on the first input and kept for the whole run; the application has to
  // exist before a store is requested.
  static fbd_test::CRunningApp s_objApp("fbd_fuzz");
  static fbd_test::CLogCapture s_objCapture;
  fbd_test::CByteChoices objChoices(pData, nSize);
  boost::shared_ptr<CFbdDiagDataApi> ptrStore = getFbdDiagDataApi();
  fbd_fuzz::check(static_cast<bool>(ptrStore), "no store");
  // The model starts empty for each input, so the comparison relies on the store starting empty as
  // well.
  SModel stModel;
  while (objChoices.more()) {
    // 0 inserts, 1 deletes, 2 changes a value; 3 and 4 both reach the default branch, so two
    // choices in five compare.
    switch (objChoices.below(5)) {
      case 0: {
        SFbdGroupData stGroup;
        const int nGroupId = 1 + static_cast<int>(objChoices.below(3));
        for (uint32_t i = objChoices.below(3); i > 0; --i) {
          const std::string& strDiagram = pickFrom(objChoices, diagramPool());
          const std::string& strInstance = pickFrom(objChoices, instancePool());
          stGroup.vecModInfo.push_back(fbd_test::modInfo(nGroupId, strDiagram, strInstance));
        }
        for (uint32_t i = objChoices.below(5); i > 0; --i) {
          // Each draw has its own statement. As arguments of one call they would be evaluated in
          // an unspecified order, and the same input could decode differently under another
          // compiler.
          const std::string& strDiagram = pickFrom(objChoices, diagramPool());
          const std::string& strInstance = pickFrom(objChoices, instancePool());
          const int nPort = pickPort(objChoices);
          auto ptrOutput = fbd_test::modOutput(fbd_test::outputKey(strDiagram, strInstance, nPort));
          if (objChoices.chance(2)) {
            fbd_fuzz::fillAwkwardValue(*ptrOutput, objChoices, pickFrom(objChoices, diagramPool()));
          }
          stGroup.vecModOutput.push_back(ptrOutput);
        }
        ptrStore->insertAllDataByGroup(fbd_test::groupInfo(nGroupId, ""), stGroup);
        stModel.insert(stGroup);
        break;
      }
      case 1: {
        const int nGroupId = 1 + static_cast<int>(objChoices.below(3));
        ptrStore->deleteAllDataByGroup(nGroupId);
        stModel.remove(nGroupId);
        break;
      }
      case 2: {
        // A new value, through a value key where the output's key is valid, else directly on
        // the record the application holds.
        if (stModel.vecOutputs.empty()) break;
        const auto& ptrOutput =
            stModel.vecOutputs[objChoices.below(static_cast<uint32_t>(stModel.vecOutputs.size()))];
        SFbdModOutput stNew;
        fbd_fuzz::fillAwkwardValue(stNew, objChoices, pickFrom(objChoices, diagramPool()));
        SFbdValueKey stKey;
        // any_cast on a pointer gives null for another type, so only numbers can take the way
        // through a value key. Texts, alarms, unknown types and empty values are put on the record
        // directly.
        const auto* pNumeric = boost::any_cast<SFbdNumericValue>(&stNew.objValue);
        if (pNumeric != nullptr && ptrOutput->stOutputKey.isValid() &&
            ptrStore->getValKeyByModOutput(ptrOutput->stOutputKey, stKey) == 0) {
          // The model needs no update here: the store writes to the record that the model also
          // points to.
          fbd_fuzz::check(ptrStore->setNumericValByKey(stKey, *pNumeric) == 0, "set refused");
        } else {
          ptrOutput->objValue = stNew.objValue;
        }
        break;
      }
      default: {
        const std::string strDiff = compareAnswer(*ptrStore, stModel, s_objCapture, objChoices);
        fbd_fuzz::check(strDiff.empty(), strDiff);
      }
    }
  }
  return 0;
}
