/*
 * Prints how diagnostic output keys and value keys turn into text, compare and judge their own
 * validity. The records are built by hand, so no diagram or store is needed.
 */
#include <boost/make_shared.hpp>
#include <iostream>

#include "DemoSteps.h"
#include "app_fbd/FbdDiagDataStruct.h"

namespace demo {

namespace {

using tqx_app::app_fbd::SFbdModOutput;
using tqx_app::app_fbd::SFbdModOutputKey;
using tqx_app::app_fbd::SFbdValueKey;

SFbdModOutputKey outputKey(const char* szDiagram, const char* szInstance, int nPort) {
  SFbdModOutputKey stKey;
  stKey.nOutPortIndex = nPort;
  stKey.stModKey.strDiagramName = szDiagram;
  stKey.stModKey.strInstanceName = szInstance;
  return stKey;
}

const char* yesNo(bool bValue) { return bValue ? "yes" : "no"; }

}  // namespace

void runDiagRecordsDemo() {
  std::cout << "== diagnostic keys and value keys ==\n";
  // Ports 2 and 10 tell numeric from textual order, since "10" sorts before "2" as text. Port -1
  // and the default-constructed key probe validity at the edges.
  const SFbdModOutputKey arrKeys[] = {outputKey("boiler", "pid1", 2),
                                      outputKey("boiler", "pid1", 10),
                                      outputKey("boiler", "pid1", -1), SFbdModOutputKey()};
  for (const SFbdModOutputKey& stKey : arrKeys) {
    std::cout << "output key " << stKey.toString() << ": valid " << yesNo(stKey.isValid()) << "\n";
  }
  std::cout << "port 2 before port 10: " << yesNo(arrKeys[0] < arrKeys[1]) << "\n";

  // The store hands out keys like these: writable for an output, read-only through an input.
  boost::shared_ptr<SFbdModOutput> ptrOutput = boost::make_shared<SFbdModOutput>();
  ptrOutput->stOutputKey = arrKeys[0];
  SFbdValueKey stFromOutput;
  stFromOutput.bWritable = true;
  stFromOutput.ptrModOutput = ptrOutput;
  // The copy shares the same ptrModOutput and differs only in bWritable, so the comparison below
  // shows whether write access counts towards equality.
  SFbdValueKey stFromInput = stFromOutput;
  stFromInput.bWritable = false;
  std::cout << "value key " << stFromOutput.toString() << " (writable) equals "
            << stFromInput.toString() << " (read-only): " << yesNo(stFromOutput == stFromInput)
            << "\n";
  // No output is attached here; the consumer example expects such a key to read "null" and to be
  // invalid. Comparing it with itself exercises equality without an output.
  const SFbdValueKey stEmpty;
  std::cout << "empty value key " << stEmpty.toString() << ": valid " << yesNo(stEmpty.isValid())
            << ", equal to itself " << yesNo(stEmpty == stEmpty) << "\n";
}

}  // namespace demo
