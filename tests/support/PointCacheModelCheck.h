/*
 * Checks a point cache step by step against a simple model that is fed the same calls. applyOne
 * picks an operation, names it in m_strOp, runs it on both sides and returns the first difference
 * found; the base class then calls compareAll. Platform calls and expected log records queue up
 * until compareCalls and compareLog empty them, so each of these covers only what happened since
 * its last run. Both sides must see the same time: the model gets m_llNowMs as an argument, the
 * real side reads the test clock, and the two are moved together.
 */
#pragma once

// Drives the real point cache and CPointCacheModel with the same operations and compares every
// answer: results, values and statuses (bit for bit), the calls that reach the data-change service
// and the log records. Used by the model-based test (random choices) and the fuzz target (choices
// from the input).

#include <boost/shared_ptr.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app_fbd/FbdPointSubApi.h"
#include "data_process_api/DataProcessControl.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "os_api/OsControl.h"
#include "support/LogCapture.h"
#include "support/ModelCheck.h"
#include "support/ModelChoices.h"
#include "support/PointCacheModel.h"
#include "support/RunningApp.h"

namespace fbd_test {

// Its operations: subscriptions, stores, reads, batches, clock steps, sweeps, the pass-through to
// the data-processing service, and a new interface after the last holder let go.
class CPointCacheModelCheck : public CModelCheck {
 public:
  // Runs as a running application (support/RunningApp.h) on a test clock from 0.
  CPointCacheModelCheck() : m_objApp("fbd_model") {
    // Matches the initial m_llNowMs of 0, and is set before the interface is created so that it
    // starts on the test clock.
    tqx_os::os_control::setTestInterruptTime(0);
    m_ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
    // The model knows nothing of what start-up sent or logged, so both queues are emptied before
    // the first comparison.
    tqx_service::dpcda_control::clearCallJournal();
    m_objCapture.clear();
  }

  ~CPointCacheModelCheck() {
    // Released by hand so that the interface goes while the test clock is still in force; the
    // members are destroyed only after this body.
    m_ptrPointSub.reset();
    tqx_os::os_control::useSystemInterruptTime();
  }

  // Empty when the interface could be had.
  std::string readiness() override {
    return m_objApp.ready() && m_ptrPointSub ? "" : "no point-subscription interface";
  }

  // The platform calls and log records since the last comparison, then every entry of the model
  // read back from the cache, and probes of keys that are not cached.
  std::string compareAll() override {
    // Both queues are checked before the reads below. Should a read itself log or call the
    // service, the next comparison reports it, since the model expects nothing from reads.
    if (std::string strDiff = compareCalls(); !strDiff.empty()) return strDiff;
    if (std::string strDiff = compareLog(); !strDiff.empty()) return strDiff;
    for (const CPointCacheModel::SEntry& stEntry : m_objModel.entries()) {
      const std::string strDiff = compareGet(stEntry.strKey);
      if (!strDiff.empty()) return strDiff;
    }
    // The loop above cannot reveal a key that only the real cache holds; the probes can, for the
    // keys in their list.
    for (const std::string& strProbe : probeKeys()) {
      const std::string strDiff = compareGet(strProbe);
      if (!strDiff.empty()) return strDiff;
    }
    return "";
  }

 private:
  using TParts = CPointCacheModel::TParts;

  // Parts that join to shared keys ("a.b" + "a" and "a" + "b.a"), the empty part, an embedded NUL
  // and a long part.
  static const std::vector<std::string>& partPool() {
    // The length argument keeps the bytes after the NUL, where a plain literal would end at it.
    // The long part must stay last: pickParts treats the last element as the rare one.
    static const std::vector<std::string> vecParts = {
        "a", "b", "a.b", "", std::string("n\0l", 3), std::string(4096, 'h')};
    return vecParts;
  }

  static const std::vector<std::string>& probeKeys() {
    // Keys such as "a.b" have fewer than the two dots that keyOf puts in, so no subscription can
    // make them. ".." and the key with the NUL can be cached, as joins of three pool parts; the
    // model then answers for them as well.
    static const std::vector<std::string> vecProbes = {
        "", "a", "a.b", "..", "a.a.a.a", std::string("a.n\0l.b", 7), "zz.zz.zz"};
    return vecProbes;
  }

  TParts pickParts(CChoices& rChoices) {
    const std::vector<std::string>& vecPool = partPool();
    const auto nCount = static_cast<uint32_t>(vecPool.size());
    // The long part only now and then: it dominates the cost of a step.
    auto pick = [&]() -> const std::string& {
      const uint32_t nPick = rChoices.below(nCount * 4);
      // With 6 parts nPick runs from 0 to 23: 0 to 22 are taken modulo 5 and give one of the five
      // short parts, and only 23 gives the long one, so it comes once in 24 picks.
      return vecPool[nPick < nCount * 4 - 1 ? nPick % (nCount - 1) : nCount - 1];
    };
    TParts arrParts;
    for (std::string& strPart : arrParts) strPart = pick();
    return arrParts;
  }

  std::string pickKey(CChoices& rChoices) {
    const std::vector<CPointCacheModel::SEntry>& vecEntries = m_objModel.entries();
    const uint32_t nPick = rChoices.below(8);
    // Of eight picks, 0 to 4 give a cached key, 5 and 6 a joined one and 7 a probe. While nothing
    // is cached, 0 to 4 fall through to the joined key; this also keeps below from getting a bound
    // of 0.
    if (nPick < 5 && !vecEntries.empty()) {
      return vecEntries[rChoices.below(static_cast<uint32_t>(vecEntries.size()))].strKey;
    }
    if (nPick < 7) return CPointCacheModel::keyOf(pickParts(rChoices));
    return probeKeys()[rChoices.below(static_cast<uint32_t>(probeKeys().size()))];
  }

  std::string applyOne(CChoices& rChoices) override {
    // The number of labels is the weight of an operation: 4 in 20 subscribe, 3 each unsubscribe,
    // get and set, 2 each run a batch, move the clock and sweep, and 1 is left for the default.
    switch (rChoices.below(20)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const TParts arrParts = pickParts(rChoices);
        describe("subscribe", arrParts);
        m_ptrPointSub->subscribePnt(arrParts[0], arrParts[1], arrParts[2]);
        m_objModel.subscribe(arrParts);
        return compareGet(CPointCacheModel::keyOf(arrParts));
      }
      case 4:
      case 5:
      case 6: {
        // Mostly a subscribed point, so counts go down as often as up.
        TParts arrParts = pickParts(rChoices);
        if (!m_objModel.entries().empty() && rChoices.below(3) != 0) {
          // The parts drawn above serve as the fallback for a key with fewer than two dots. The
          // split may differ from the parts once subscribed, but it joins to the same key, which
          // is what the model counts by.
          arrParts = splitKey(pickKey(rChoices), arrParts);
        }
        describe("unsubscribe", arrParts);
        m_ptrPointSub->unsubscribePnt(arrParts[0], arrParts[1], arrParts[2]);
        m_objModel.unsubscribe(arrParts);
        return compareGet(CPointCacheModel::keyOf(arrParts));
      }
      case 7:
      case 8:
      case 9: {
        const std::string strKey = pickKey(rChoices);
        m_strOp = "get " + printable(strKey);
        return compareGet(strKey);
      }
      case 10:
      case 11:
      case 12: {
        const std::string strKey = pickKey(rChoices);
        const double dValue = awkwardDouble(rChoices);
        const int nStatus = awkwardInt(rChoices);
        m_strOp = "set " + printable(strKey) + " " + text(dValue) + " " + std::to_string(nStatus);
        const int nReal = m_ptrPointSub->setPntValAndSta(strKey, dValue, nStatus);
        // The model answers 0 for an unknown key too, so the result alone does not tell whether
        // anything was stored; the read below does.
        const int nModel = m_objModel.set(strKey, dValue, nStatus, m_llNowMs);
        if (std::string strDiff = compareInt("result", nReal, nModel); !strDiff.empty()) {
          return strDiff;
        }
        return compareGet(strKey);
      }
      case 13:
      case 14:
        return applyBatch(rChoices);
      case 15:
      case 16: {
        // 5499, 5500 and 5501 surround the model's limit: a sweep 5500 ms after a store keeps the
        // value, one after 5501 ms resets it to 0.0 and status 4.
        static const long long arrSteps[] = {0, 1, 5499, 5500, 5501, 250, 10000};
        const long long llStep = arrSteps[rChoices.below(7)];
        m_llNowMs += llStep;
        m_strOp = "advance clock by " + std::to_string(llStep) + " to " + std::to_string(m_llNowMs);
        // The test clock counts 10000 units to the millisecond, so 5501 ms become 55010000.
        tqx_os::os_control::setTestInterruptTime(static_cast<uint64_t>(m_llNowMs) * 10000u);
        return "";
      }
      case 17:
      case 18:
        m_strOp = "sweep at " + std::to_string(m_llNowMs);
        m_ptrPointSub->checkPntTimeout();
        m_objModel.sweep(m_llNowMs);
        return compareAll();
      default:
        if (rChoices.chance(8)) return renew();
        return applyInvoke(rChoices);
    }
  }

  std::string applyBatch(CChoices& rChoices) {
    std::vector<std::string> vecKeys;
    std::vector<double> vecValues;
    std::vector<int> vecStatuses;
    const uint32_t nCount = rChoices.below(6);
    for (uint32_t i = 0; i < nCount; ++i) {
      vecKeys.push_back(pickKey(rChoices));
      vecValues.push_back(awkwardDouble(rChoices));
      vecStatuses.push_back(awkwardInt(rChoices));
    }
    // Now and then one list a little longer or shorter than the keys.
    if (rChoices.chance(6)) {
      std::vector<double>* pValues = &vecValues;
      if (rChoices.chance(2)) {
        vecStatuses.push_back(awkwardInt(rChoices));
      } else if (!pValues->empty()) {
        pValues->pop_back();
      } else {
        pValues->push_back(1.0);
      }
    }
    m_strOp = "batch of " + std::to_string(vecKeys.size()) + "/" +
              std::to_string(vecValues.size()) + "/" + std::to_string(vecStatuses.size());
    const int nReal = m_ptrPointSub->batchSetPntValAndSta(vecKeys, vecValues, vecStatuses);
    const int nModel = m_objModel.batchSet(vecKeys, vecValues, vecStatuses, m_llNowMs);
    // The model refuses uneven lists, and the cache must then log exactly this text. The record
    // waits in m_vecExpectedLog for compareLog.
    if (nModel != 0) {
      m_vecExpectedLog.push_back({log4cplus::ERROR_LOG_LEVEL,
                                  "批量设置中Key=[" + std::to_string(vecKeys.size()) + "],Value=[" +
                                      std::to_string(vecValues.size()) + "],Status=[" +
                                      std::to_string(vecStatuses.size()) + "]个数不匹配"});
    }
    if (std::string strDiff = compareInt("result", nReal, nModel); !strDiff.empty()) return strDiff;
    // After a refused batch these reads show that nothing was stored, not even a part. A key may
    // occur twice in a batch; the model stores in order, so its last value counts.
    for (const std::string& strKey : vecKeys) {
      if (std::string strDiff = compareGet(strKey); !strDiff.empty()) return strDiff;
    }
    return "";
  }

  std::string applyInvoke(CChoices& rChoices) {
    const bool bFlag = rChoices.chance(2);
    const int nNumber = awkwardInt(rChoices);
    const int nAnswer = awkwardInt(rChoices);
    m_strOp = "invokeDataProc " + std::to_string(bFlag) + " " + std::to_string(nNumber);
    // Emptied first, so that the journal holds this call alone when its size is compared with 1.
    tqx_service::dataproc_control::clearJournal();
    // The pass-through has no model: the service is told what to answer, and that number must come
    // back unchanged, whatever it is.
    tqx_service::dataproc_control::setExecDataProcResult(nAnswer);
    if (std::string strDiff =
            compareInt("result", m_ptrPointSub->invokeDataProc(bFlag, nNumber), nAnswer);
        !strDiff.empty()) {
      return strDiff;
    }
    const auto vecCalls = tqx_service::dataproc_control::getExecDataProcCalls();
    ++m_llComparisons;
    if (vecCalls.size() != 1 || vecCalls[0].bWholeApp != bFlag || vecCalls[0].nProcNo != nNumber ||
        vecCalls[0].nOption != 0) {
      return "the service did not get (flag, number, 0) once";
    }
    return "";
  }

  // The last holder lets go; the next instance starts empty.
  std::string renew() {
    m_strOp = "release and create the interface again";
    // Without this reset, the assignment below would ask for the interface while the old one is
    // still held.
    m_ptrPointSub.reset();
    m_ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
    // This drops the model's entries without queuing platform calls, so an unsubscribe sent on
    // release would show up in compareAll as a difference.
    m_objModel.clear();
    if (!m_ptrPointSub) return "no new instance";
    return compareAll();
  }

  // Three parts that join to strKey: split at its first two dots, or the fallback when it has
  // fewer.
  static TParts splitKey(const std::string& strKey, const TParts& arrFallback) {
    // "a.b.a.b" gives "a", "b" and "a.b": dots after the second stay in the last part, so joining
    // the three restores the key.
    const size_t nFirst = strKey.find('.');
    if (nFirst == std::string::npos) return arrFallback;
    const size_t nSecond = strKey.find('.', nFirst + 1);
    if (nSecond == std::string::npos) return arrFallback;
    return {strKey.substr(0, nFirst), strKey.substr(nFirst + 1, nSecond - nFirst - 1),
            strKey.substr(nSecond + 1)};
  }

  std::string compareGet(const std::string& strKey) {
    // Both sides start from the same unlikely values. For an unknown key the model leaves them
    // untouched, so the real cache must do so as well.
    double dReal = -1.25;
    int nRealStatus = -7;
    double dModel = -1.25;
    int nModelStatus = -7;
    const int nReal = m_ptrPointSub->getPntValAndSta(strKey, dReal, nRealStatus);
    const int nModel = m_objModel.get(strKey, dModel, nModelStatus);
    m_llComparisons += 3;
    // Values are compared by their bits because == would call a stored NaN different and take -0.0
    // for 0.0.
    if (nReal != nModel || !sameBits(dReal, dModel) || nRealStatus != nModelStatus) {
      return "get " + printable(strKey) + " gave " + std::to_string(nReal) + " " + text(dReal) +
             " " + std::to_string(nRealStatus) + ", the model " + std::to_string(nModel) + " " +
             text(dModel) + " " + std::to_string(nModelStatus);
    }
    return "";
  }

  std::string compareInt(const char* szWhat, int nReal, int nModel) {
    ++m_llComparisons;
    if (nReal == nModel) return "";
    return std::string(szWhat) + " " + std::to_string(nReal) + ", the model " +
           std::to_string(nModel);
  }

  std::string compareCalls() {
    using tqx_service::dpcda_control::EN_DPCDA_SUBSCRIBE;
    using tqx_service::dpcda_control::EN_DPCDA_UNSUBSCRIBE;
    std::vector<CPointCacheModel::SPlatformCall> vecReal;
    for (const auto& stCall : tqx_service::dpcda_control::getCallJournal()) {
      // Other kinds of call in the journal are left out, as the model does not predict them.
      if (stCall.enCall != EN_DPCDA_SUBSCRIBE && stCall.enCall != EN_DPCDA_UNSUBSCRIBE) continue;
      vecReal.push_back({stCall.enCall == EN_DPCDA_SUBSCRIBE,
                         {stCall.strFirst, stCall.strSecond, stCall.strThird}});
    }
    tqx_service::dpcda_control::clearCallJournal();
    const std::vector<CPointCacheModel::SPlatformCall> vecModel = m_objModel.takeCalls();
    ++m_llComparisons;
    bool bSame = vecReal.size() == vecModel.size();
    // Order matters, and so do the three parts themselves: different parts can join to one key,
    // and the service must get those of the call that reached it.
    for (size_t i = 0; bSame && i < vecReal.size(); ++i) {
      bSame = vecReal[i].bSubscribe == vecModel[i].bSubscribe &&
              vecReal[i].arrParts == vecModel[i].arrParts;
    }
    if (bSame) return "";
    return "platform calls: " + std::to_string(vecReal.size()) + " made, the model expected " +
           std::to_string(vecModel.size());
  }

  // The only record of the point cache is the ERROR of a mismatched batch.
  std::string compareLog() {
    std::vector<SExpectedRecord> vecExpected;
    // Both lists are emptied even when they differ, so a record is never compared twice.
    vecExpected.swap(m_vecExpectedLog);
    ++m_llComparisons;
    return logDifference(m_objCapture.take(), vecExpected);
  }

  void describe(const char* szOp, const TParts& arrParts) {
    m_strOp = std::string(szOp) + " (" + printable(arrParts[0]) + ", " + printable(arrParts[1]) +
              ", " + printable(arrParts[2]) + ")";
  }

  static std::string text(double dValue) {
    std::ostringstream objOut;
    // 17 significant digits tell any two different finite doubles apart, so a difference in the
    // last bit shows in the message.
    objOut.precision(17);
    objOut << dValue;
    return objOut.str();
  }

  // Declared before the application, so it is attached before the application starts and detached
  // only after it has ended.
  CLogCapture m_objCapture;
  CRunningApp m_objApp;
  boost::shared_ptr<tqx_app::app_fbd::CFbdPointSubApi> m_ptrPointSub;
  CPointCacheModel m_objModel;
  std::vector<SExpectedRecord> m_vecExpectedLog;
  long long m_llNowMs = 0;
};

}  // namespace fbd_test
