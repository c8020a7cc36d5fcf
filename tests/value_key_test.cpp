// The value key: what it compares, tests and prints, and how it is copied and moved.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <utility>

#include "app_fbd/FbdDiagDataStruct.h"

namespace {

using tqx_app::app_fbd::SFbdModOutput;
using tqx_app::app_fbd::SFbdValueKey;

boost::shared_ptr<SFbdModOutput> output(const std::string& strDiagram,
                                        const std::string& strInstance, int nPort) {
  boost::shared_ptr<SFbdModOutput> ptrOutput = boost::make_shared<SFbdModOutput>();
  ptrOutput->stOutputKey.nOutPortIndex = nPort;
  ptrOutput->stOutputKey.stModKey.strDiagramName = strDiagram;
  ptrOutput->stOutputKey.stModKey.strInstanceName = strInstance;
  return ptrOutput;
}

// The key shares the record passed in, so two keys made from one pointer refer to the same object.
SFbdValueKey valueKey(const boost::shared_ptr<SFbdModOutput>& ptrOutput, bool bWritable) {
  SFbdValueKey stKey;
  stKey.bWritable = bWritable;
  stKey.ptrModOutput = ptrOutput;
  return stKey;
}

TEST(ValueKeyTest, EmptyKeyIsNullInvalidAndUnequalEvenToItself) {
  const SFbdValueKey stEmpty;
  const SFbdValueKey stOtherEmpty;
  const SFbdValueKey stFilled = valueKey(output("d", "m", 1), true);
  EXPECT_FALSE(stEmpty.bWritable);
  EXPECT_FALSE(stEmpty.ptrModOutput);
  EXPECT_EQ(stEmpty.toString(), "null");
  EXPECT_FALSE(stEmpty.isValid());
  // Equality is not reflexive here: a key without a record equals nothing, itself included, so a
  // search by == never finds an empty key.
  EXPECT_FALSE(stEmpty == stEmpty);
  EXPECT_FALSE(stEmpty == stOtherEmpty);
  EXPECT_FALSE(stEmpty == stFilled);
  EXPECT_FALSE(stFilled == stEmpty);
  // Neither side is less in any of these pairs, so an ordered container using < would take the
  // empty key and the filled one as equivalent, although == says they differ.
  EXPECT_FALSE(stEmpty < stOtherEmpty);
  EXPECT_FALSE(stEmpty < stFilled);
  EXPECT_FALSE(stFilled < stEmpty);
}

TEST(ValueKeyTest, ValidityAndTextFollowTheRecordsOutputKey) {
  struct SCase {
    int nPort;
    const char* szDiagram;
    bool bValid;
    const char* szText;
  };
  // Each invalid row breaks one condition, a port below 1 or an empty diagram name, and toString
  // still prints the parts as they are: port 3 without a diagram gives ".m.3".
  const SCase arrCases[] = {
      {1, "d", true, "d.m.1"},
      {-1, "d", false, "d.m.-1"},
      {0, "d", false, "d.m.0"},
      {3, "", false, ".m.3"},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.szText);
    const SFbdValueKey stKey = valueKey(output(stCase.szDiagram, "m", stCase.nPort), true);
    EXPECT_EQ(stKey.isValid(), stCase.bValid);
    EXPECT_EQ(stKey.toString(), stCase.szText);
  }
}

TEST(ValueKeyTest, KeysCompareTheRecordsKeysNotTheFlagOrThePointer) {
  const boost::shared_ptr<SFbdModOutput> ptrOutput = output("d", "m", 2);
  const SFbdValueKey stFromOutput = valueKey(ptrOutput, true);
  const SFbdValueKey stFromInput = valueKey(ptrOutput, false);
  EXPECT_TRUE(stFromOutput == stFromInput);
  EXPECT_TRUE(stFromInput == stFromOutput);
  EXPECT_EQ(stFromOutput.toString(), stFromInput.toString());
  EXPECT_FALSE(stFromOutput < stFromInput);

  // A separate record with the same diagram, instance and port: equal contents are enough, the
  // address plays no part.
  const SFbdValueKey stOtherObject = valueKey(output("d", "m", 2), true);
  EXPECT_TRUE(stOtherObject == stFromOutput);

  const SFbdValueKey stLowerPort = valueKey(output("d", "m", -1), true);
  // Port 10 tells numeric order from text order: as text "d.m.10" would sort before "d.m.2", but
  // the key with port 2 must be the lesser.
  const SFbdValueKey stHigherPort = valueKey(output("d", "m", 10), false);
  EXPECT_TRUE(stLowerPort < stFromOutput);
  EXPECT_TRUE(stFromOutput < stHigherPort);
  EXPECT_FALSE(stHigherPort < stFromOutput);
  EXPECT_FALSE(stLowerPort == stFromOutput);
}

TEST(ValueKeyTest, CopySharesTheRecordAndKeepsItAlive) {
  SFbdValueKey stCopy;
  {
    const SFbdValueKey stKey = valueKey(output("d", "m", 1), true);
    stCopy = stKey;
    EXPECT_EQ(stCopy.ptrModOutput, stKey.ptrModOutput);
    // Checked before stConstructed exists, which would make it 3. The two owners are stKey and
    // stCopy, as the pointer that output() returned is gone by now.
    EXPECT_EQ(stKey.ptrModOutput.use_count(), 2);
    const SFbdValueKey stConstructed(stKey);
    EXPECT_TRUE(stConstructed.bWritable);
    EXPECT_EQ(stConstructed.ptrModOutput, stKey.ptrModOutput);
  }
  EXPECT_TRUE(stCopy.bWritable);
  // The block's end destroyed stKey and stConstructed, so the copy alone now owns the record.
  EXPECT_EQ(stCopy.ptrModOutput.use_count(), 1);
  EXPECT_EQ(stCopy.toString(), "d.m.1");
}

TEST(ValueKeyTest, MoveEmptiesTheSourcesPointerAndLeavesItsFlag) {
  // Both flag values are needed: with false alone, a move that reset the source's flag would look
  // the same as one that left it.
  for (const bool bWritable : {true, false}) {
    SCOPED_TRACE(bWritable);
    const boost::shared_ptr<SFbdModOutput> ptrOutput = output("d", "m", 1);

    SFbdValueKey stSource = valueKey(ptrOutput, bWritable);
    const SFbdValueKey stConstructed(std::move(stSource));
    EXPECT_EQ(stConstructed.bWritable, bWritable);
    EXPECT_EQ(stConstructed.ptrModOutput, ptrOutput);
    EXPECT_FALSE(stSource.ptrModOutput);
    EXPECT_EQ(stSource.bWritable, bWritable);
    EXPECT_EQ(stSource.toString(), "null");

    SFbdValueKey stAssignedSource = valueKey(ptrOutput, bWritable);
    // The target starts with another record and the opposite flag, so an assignment that skipped
    // either member would show.
    SFbdValueKey stAssigned = valueKey(output("x", "y", 2), !bWritable);
    stAssigned = std::move(stAssignedSource);
    EXPECT_EQ(stAssigned.bWritable, bWritable);
    EXPECT_EQ(stAssigned.ptrModOutput, ptrOutput);
    EXPECT_FALSE(stAssignedSource.ptrModOutput);
    EXPECT_EQ(stAssignedSource.bWritable, bWritable);
    // Both moved-from keys are still in scope but own nothing; had the moves copied the pointer,
    // the count would be 5.
    EXPECT_EQ(ptrOutput.use_count(), 3);  // ptrOutput, stConstructed, stAssigned
  }
}

}  // namespace
