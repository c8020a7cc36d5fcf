#pragma once

// A deliberately plain point cache: a vector of entries searched one by one, written from the rules
// of the point-subscription interface and not from its code. The model-based test and the fuzz
// target drive it side by side with the real cache.

#include <array>
#include <string>
#include <vector>

namespace fbd_test {

class CPointCacheModel {
 public:
  using TParts = std::array<std::string, 3>;

  struct SEntry {
    std::string strKey;
    double dValue;
    int nStatus;
    int nRefCount;
    long long llUpdateTimeMs;
  };

  // A call that the cache must make at the data-change service.
  struct SPlatformCall {
    bool bSubscribe;
    TParts arrParts;
  };

  static std::string keyOf(const TParts& arrParts) {
    return arrParts[0] + "." + arrParts[1] + "." + arrParts[2];
  }

  // Every subscribe reaches the platform; the entry is made on the first and counted on each.
  void subscribe(const TParts& arrParts) {
    m_vecCalls.push_back({true, arrParts});
    SEntry* pEntry = find(keyOf(arrParts));
    if (pEntry == nullptr) {
      m_vecEntries.push_back({keyOf(arrParts), 0.0, 4, 0, 0});
      pEntry = &m_vecEntries.back();
    }
    pEntry->nRefCount += 1;
  }

  // The subscription that takes the count to 0 reaches the platform with its own parts and drops
  // the entry; an unknown key changes nothing.
  void unsubscribe(const TParts& arrParts) {
    SEntry* pEntry = find(keyOf(arrParts));
    if (pEntry == nullptr) return;
    if (pEntry->nRefCount > 0) pEntry->nRefCount -= 1;
    if (pEntry->nRefCount <= 0) {
      m_vecCalls.push_back({false, arrParts});
      m_vecEntries.erase(m_vecEntries.begin() + (pEntry - m_vecEntries.data()));
    }
  }

  int get(const std::string& strKey, double& dValue, int& nStatus) const {
    for (const SEntry& stEntry : m_vecEntries) {
      if (stEntry.strKey == strKey) {
        dValue = stEntry.dValue;
        nStatus = stEntry.nStatus;
        return 0;
      }
    }
    return 1;
  }

  int set(const std::string& strKey, double dValue, int nStatus, long long llNowMs) {
    store(strKey, dValue, nStatus, llNowMs);
    return 0;
  }

  int batchSet(const std::vector<std::string>& vecKeys, const std::vector<double>& vecValues,
               const std::vector<int>& vecStatuses, long long llNowMs) {
    if (vecValues.size() != vecKeys.size() || vecStatuses.size() != vecKeys.size()) return 1;
    for (size_t i = 0; i < vecKeys.size(); ++i) {
      store(vecKeys[i], vecValues[i], vecStatuses[i], llNowMs);
    }
    return 0;
  }

  // Stale: more than 5500 ms since the last store (time 0 when never stored). The time stays.
  void sweep(long long llNowMs) {
    for (SEntry& stEntry : m_vecEntries) {
      if (llNowMs - stEntry.llUpdateTimeMs > 5500) {
        stEntry.dValue = 0.0;
        stEntry.nStatus = 4;
      }
    }
  }

  // A new instance starts empty.
  void clear() { m_vecEntries.clear(); }

  const std::vector<SEntry>& entries() const { return m_vecEntries; }

  // The platform calls since the last takeCalls.
  std::vector<SPlatformCall> takeCalls() {
    std::vector<SPlatformCall> vecCalls;
    vecCalls.swap(m_vecCalls);
    return vecCalls;
  }

 private:
  SEntry* find(const std::string& strKey) {
    for (SEntry& stEntry : m_vecEntries) {
      if (stEntry.strKey == strKey) return &stEntry;
    }
    return nullptr;
  }

  void store(const std::string& strKey, double dValue, int nStatus, long long llNowMs) {
    SEntry* pEntry = find(strKey);
    if (pEntry == nullptr) return;
    pEntry->dValue = dValue;
    pEntry->nStatus = nStatus;
    pEntry->llUpdateTimeMs = llNowMs;
  }

  std::vector<SEntry> m_vecEntries;
  std::vector<SPlatformCall> m_vecCalls;
};

}  // namespace fbd_test
