#pragma once

#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "TableLock.h"
#include "app_fbd/FbdDiagDataApi.h"

namespace tqx_dbms {
class CRdbTableMng;
}

namespace tqx_app {
namespace app_fbd {

// The log texts of one value getter or setter: its invalid-key text and its second failure (type
// mismatch for a getter, a key that is not writable for a setter).
struct SFbdValueOpTexts {
  const char* pszInvalidKey;
  const char* pszSecondFailure;
};

// The diagnostic-data store behind CFbdDiagDataApi.
//
// Each table holds shared pointers to the application's own records under two ordered indices: one
// unique by the record's key, one non-unique (group id for module infos, diagram name for the
// others) where a new record goes after its equals, so one group's or diagram's records are visited
// in stored order.
//
// Locking: each table has its own CTableMutex; the output table's also guards the values
// held in output records, including records reached through a value key after they left the table.
// Shared: getModuleInfoByGroup, getModProperty, the key lookups, the value getters, the debug
// answer. Exclusive: insertAllDataByGroup (one table at a time), deleteAllDataByGroup, the value
// setters. Lock order: module info, input, output, property; only deleteAllDataByGroup holds more
// than one. getAllGroupInfo takes none of them, only the database's own table lock.
class CFbdDiagDataImpl : public CFbdDiagDataApi {
 public:
  // Empty tables and the four locks; no table manager until initialize.
  CFbdDiagDataImpl();
  // Deletes the table manager, then the locks, then drops the tables. No call may be running.
  ~CFbdDiagDataImpl() override;
  CFbdDiagDataImpl(const CFbdDiagDataImpl&) = delete;
  CFbdDiagDataImpl& operator=(const CFbdDiagDataImpl&) = delete;

  // The factory's start-up step: creates the table manager under the running application's name.
  // 0 ready; 1 (ERROR record) without a system-information interface or application name, or when
  // a member is missing. A second run creates nothing and gives 0.
  int initialize();

  int getModProperty(const SFbdModPropKey& stPropertyKey, std::string& strValue) const override;
  int getValKeyByModInput(const SFbdModInputKey& stInputKey,
                          SFbdValueKey& stValueKey) const override;
  int getValKeyByModOutput(const SFbdModOutputKey& stOutputKey,
                           SFbdValueKey& stValueKey) const override;
  int getNumericValByKey(const SFbdValueKey& stValueKey,
                         SFbdNumericValue& stNumericValue) const override;
  int setNumericValByKey(const SFbdValueKey& stValueKey,
                         const SFbdNumericValue& stNumericValue) override;
  int getStringValByKey(const SFbdValueKey& stValueKey,
                        SFbdStringValue& stStringValue) const override;
  int setStringValByKey(const SFbdValueKey& stValueKey,
                        const SFbdStringValue& stStringValue) override;
  int getAlarmValByKey(const SFbdValueKey& stValueKey, SFbdAlarmValue& stAlarmValue) const override;
  int setAlarmValByKey(const SFbdValueKey& stValueKey, const SFbdAlarmValue& stAlarmValue) override;
  int getAllGroupInfo(std::vector<SFbdGroupInfo>& vecGroupInfo) const override;
  int getModuleInfoByGroup(const int nGroupId, std::vector<SFbdModInfo>& vecModInfo) const override;
  int deleteAllDataByGroup(const int nGroupId) override;
  int insertAllDataByGroup(const SFbdGroupInfo& stGroupInfo,
                           const SFbdGroupData& stGroupData) override;
  int getDebugResponse(const tqx_idlfile::SFBDDebugRequest& stRequest,
                       tqx_idlfile::SFBDDebugResponse& stResponse) const override;

 private:
  struct SByKey {};
  struct SByGroupId {};
  struct SByDiagramName {};

  // A table of TRecord pointers, unique by the key TKeyExtractor gives, and non-unique by the
  // record's diagram name.
  template <class TRecord, class TKeyExtractor>
  using CDiagramTable = boost::multi_index_container<
      boost::shared_ptr<TRecord>,
      boost::multi_index::indexed_by<
          boost::multi_index::ordered_unique<boost::multi_index::tag<SByKey>, TKeyExtractor>,
          boost::multi_index::ordered_non_unique<
              boost::multi_index::tag<SByDiagramName>,
              boost::multi_index::const_mem_fun<TRecord, const std::string&,
                                                &TRecord::getDiagramName>>>>;

  using CModInfoTable = boost::multi_index_container<
      boost::shared_ptr<SFbdModInfo>,
      boost::multi_index::indexed_by<
          boost::multi_index::ordered_unique<
              boost::multi_index::tag<SByKey>,
              boost::multi_index::member<SFbdModInfo, SFbdModKey, &SFbdModInfo::stModKey>>,
          boost::multi_index::ordered_non_unique<
              boost::multi_index::tag<SByGroupId>,
              boost::multi_index::member<SFbdModInfo, int, &SFbdModInfo::nGroupId>>>>;
  using CModInputTable =
      CDiagramTable<SFbdModInput, boost::multi_index::member<SFbdModInput, SFbdModInputKey,
                                                             &SFbdModInput::stInputKey>>;
  using CModOutputTable =
      CDiagramTable<SFbdModOutput, boost::multi_index::member<SFbdModOutput, SFbdModOutputKey,
                                                              &SFbdModOutput::stOutputKey>>;
  using CModPropTable =
      CDiagramTable<SFbdModProperty, boost::multi_index::member<SFbdModProperty, SFbdModPropKey,
                                                                &SFbdModProperty::stPropertyKey>>;

  // The common path of the three getters: nValid 2 first, key test, shared lock, exact type test,
  // whole copy out. The helpers below write their records under pszOperation, the signature of the
  // public operation that called them.
  template <class TValue>
  int getValueByKey(const SFbdValueKey& stValueKey, TValue& stValue,
                    const SFbdValueOpTexts& stTexts, const char* pszOperation) const;
  // The common path of the three setters: key and writable tests, exclusive lock, whole copy in.
  template <class TValue>
  int setValueByKey(const SFbdValueKey& stValueKey, const TValue& stValue,
                    const SFbdValueOpTexts& stTexts, const char* pszOperation);

  // One pass of insertAllDataByGroup: stores vecRecords in order under rMutex taken exclusive,
  // skipping null pointers and records whose key is stored, each with an ERROR record.
  template <class TTable, class TRecord>
  static void insertRecords(CTableMutex& rMutex, TTable& rTable,
                            const std::vector<boost::shared_ptr<TRecord>>& vecRecords,
                            const char* pszVectorName, const char* pszRefusedFormat,
                            const char* pszOperation);

  tqx_dbms::CRdbTableMng* m_pRdbTableMng;  // set by initialize, read only afterwards
  CTableMutex* m_pModInfoMutex;
  CTableMutex* m_pModInputMutex;
  CTableMutex* m_pModOutputMutex;
  CTableMutex* m_pModPropMutex;
  CModInfoTable m_objModInfoTable;      // guarded by m_pModInfoMutex
  CModInputTable m_objModInputTable;    // guarded by m_pModInputMutex
  CModOutputTable m_objModOutputTable;  // guarded by m_pModOutputMutex, with the values it holds
  CModPropTable m_objModPropTable;      // guarded by m_pModPropMutex
};

}  // namespace app_fbd
}  // namespace tqx_app
