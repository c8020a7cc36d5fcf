/*
 * Keeps a group's module infos, inputs, outputs and properties in four in-memory tables and serves
 * lookups, value access and debug answers from them. insertAllDataByGroup fills the tables and
 * deleteAllDataByGroup empties them again by way of the group's diagram names. To reach a value, a
 * caller first turns an input or output key into a value key, which shares the output record
 * itself; the getters and setters then work on that record under the output table's lock without
 * another lookup. The group list is the exception: it is read from the database, so initialize
 * must have succeeded before it is asked for.
 */
#include "FbdDiagDataImpl.h"

#include <cxxabi.h>

#include <boost/any.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <typeinfo>
#include <utility>

#include "FbdLog.h"
#include "FbdSingleton.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "dbms/rdb_api/RdbTableMng.h"

namespace tqx_app {
namespace app_fbd {

boost::mutex g_objDiagDataMutex;
// Weak, so the slot itself does not keep the store alive: the store goes when the last caller
// releases its pointer.
boost::weak_ptr<CFbdDiagDataImpl> g_wpDiagDataImpl;  // guarded by g_objDiagDataMutex

namespace {

// The code the store writes when it has no value to give.
constexpr int kNoValue = 2;

// The characters of a fixed text field before its first zero byte, never beyond the field.
template <std::size_t N>
std::string fieldText(const char (&szField)[N]) {
  // The search is bounded by N because a completely filled field may have no zero byte. A char[4]
  // holding 'a', 'b', 0, 'x' gives "ab"; one holding 'a', 'b', 'c', 'd' gives all four characters.
  const void* pEnd = std::memchr(szField, '\0', N);
  return std::string(szField, pEnd ? static_cast<const char*>(pEnd) - szField : N);
}

// The readable name of the type held by objValue, for the mismatch records of the value getters:
// "void" when it holds nothing, "struct " and the qualified name for a class or union type
// ("struct tqx_app::app_fbd::SFbdStringValue"), the plain name for any other type ("int",
// "double*", an enum's qualified name).
std::string heldTypeName(const boost::any& objValue) {
  // An empty boost::any reports typeid(void), so the "void" case needs no branch of its own.
  const std::type_info& rType = objValue.type();
  int nStatus = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter instead of the
  // default delete.
  std::unique_ptr<char, void (*)(void*)> ptrName(
      abi::__cxa_demangle(rType.name(), nullptr, nullptr, &nStatus), std::free);
  // When demangling fails, the mangled name is used, so the log record still identifies the type.
  std::string strName = (nStatus == 0 && ptrName) ? ptrName.get() : rType.name();
  // The C++ ABI describes classes with and without bases by __class_type_info or types derived
  // from it, so one cast recognises them all. Fundamental types, pointers and enums have other
  // descriptors and get no prefix.
  if (dynamic_cast<const abi::__class_type_info*>(&rType) != nullptr) strName = "struct " + strName;
  return strName;
}

// The log texts of the six value operations.
const SFbdValueOpTexts kGetNumericTexts = {
    "getNumericValByKey(): 无效的输入 stValueKey，返回失败！",
    "getNumericValByKey(): 类型不一致，key=[%s],type=[%s]"};
// A setter's second text has no placeholders and is logged through "%s". A getter's second text is
// itself the format and must take exactly two strings, the key and then the held type.
const SFbdValueOpTexts kSetNumericTexts = {
    "setNumericValByKey(): 无效的输入 stValueKey，返回失败！", "setNumericValByKey(): 非可写 Key"};
const SFbdValueOpTexts kGetStringTexts = {"getStringValByKey(): 无效的输入 stValueKey，返回失败！",
                                          "getStringValByKey(): 类型不一致，key=[%s],type=[%s]"};
const SFbdValueOpTexts kSetStringTexts = {"setStringValByKey(): 无效的输入 stValueKey，返回失败！",
                                          "setStringValByKey(): 非可写 Key"};
const SFbdValueOpTexts kGetAlarmTexts = {"getAlarmValByKey(): 无效的输入 stValueKey，返回失败！",
                                         "getAlarmValByKey(): 类型不一致，key=[%s],type=[%s]"};
const SFbdValueOpTexts kSetAlarmTexts = {"setAlarmValByKey(): 无效的输入 stValueKey，返回失败！",
                                         "setAlarmValByKey(): 非可写 Key"};

}  // namespace

CFbdDiagDataImpl::CFbdDiagDataImpl()
    : m_pRdbTableMng(nullptr),
      m_pModInfoMutex(nullptr),
      m_pModInputMutex(nullptr),
      m_pModOutputMutex(nullptr),
      m_pModPropMutex(nullptr) {
  // The destructor does not run for a constructor that throws: the locks made so far are held here
  // until all four exist, so that a failure on the way frees them.
  std::unique_ptr<CTableMutex> upModInfoMutex(new CTableMutex);
  std::unique_ptr<CTableMutex> upModInputMutex(new CTableMutex);
  std::unique_ptr<CTableMutex> upModOutputMutex(new CTableMutex);
  std::unique_ptr<CTableMutex> upModPropMutex(new CTableMutex);
  // Nothing from here on can throw, so ownership of the four locks passes to the members as a
  // whole.
  m_pModInfoMutex = upModInfoMutex.release();
  m_pModInputMutex = upModInputMutex.release();
  m_pModOutputMutex = upModOutputMutex.release();
  m_pModPropMutex = upModPropMutex.release();
}

CFbdDiagDataImpl::~CFbdDiagDataImpl() {
  // Still null when initialize never ran or failed; delete then does nothing.
  delete m_pRdbTableMng;
  m_pRdbTableMng = nullptr;
  delete m_pModInfoMutex;
  m_pModInfoMutex = nullptr;
  delete m_pModInputMutex;
  m_pModInputMutex = nullptr;
  delete m_pModOutputMutex;
  m_pModOutputMutex = nullptr;
  delete m_pModPropMutex;
  m_pModPropMutex = nullptr;
  // The tables go after the body, in reverse member order: property, output, input, module info.
}

int CFbdDiagDataImpl::initialize() {
  if (m_pRdbTableMng == nullptr) {
    // Held to the end of this block only: the store keeps a copy of the name and nothing else.
    boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
    if (!ptrSysInfo || ptrSysInfo->getCurrentRunAppInfo().strAppName.empty()) {
      FBD_LOG_ERROR("initialize(): 系统信息非预期，检查程序！");
      return 1;
    }
    // Assigned only after both tests have passed. A failed run leaves the pointer null, so a later
    // call tries again from the start.
    m_pRdbTableMng = new tqx_dbms::CRdbTableMng(ptrSysInfo->getCurrentRunAppInfo().strAppName);
  }
  if (m_pRdbTableMng == nullptr || m_pModInfoMutex == nullptr || m_pModInputMutex == nullptr ||
      m_pModOutputMutex == nullptr || m_pModPropMutex == nullptr) {
    FBD_LOG_ERROR("initialize(): 空指针，非预期，检查程序！");
    return 1;
  }
  return 0;
}

int CFbdDiagDataImpl::getModProperty(const SFbdModPropKey& stPropertyKey,
                                     std::string& strValue) const {
  // Cleared before any test, so a caller that ignores the return code finds an empty string and
  // not the value of an earlier call.
  strValue.clear();
  if (!stPropertyKey.isValid()) {
    FBD_LOG_ERROR("getModProperty(): 无效的输入 stPropertyKey，返回失败！");
    return 1;
  }
  // Held until the string has been copied out; otherwise a concurrent deleteAllDataByGroup could
  // drop the record during the copy.
  TSharedLock objLock(*m_pModPropMutex);
  const auto& rByKey = m_objModPropTable.get<SByKey>();
  const auto it = rByKey.find(stPropertyKey);
  if (it == rByKey.end()) {
    FBD_LOG_ERROR("getModProperty(): m_objModPropTable 中未找到记录 Key=[%s]",
                  stPropertyKey.toString().c_str());
    return 1;
  }
  strValue = (*it)->strValue;
  return 0;
}

// Follows the connection of an input back to its source: the input record names an output key, and
// that output's record becomes the target of the value key. An input whose source output is not
// stored gives 1.
int CFbdDiagDataImpl::getValKeyByModInput(const SFbdModInputKey& stInputKey,
                                          SFbdValueKey& stValueKey) const {
  // Emptied first, so a failed lookup does not leave the caller with a key to the previous record.
  // bWritable is not touched until the output is found.
  stValueKey.ptrModOutput.reset();
  if (!stInputKey.isValid()) {
    FBD_LOG_ERROR("getValKeyByModInput(): 无效的输入 stInputKey，返回失败！");
    return 1;
  }
  SFbdModOutputKey stSrcOutputKey;
  {
    TSharedLock objInputLock(*m_pModInputMutex);
    const auto& rByKey = m_objModInputTable.get<SByKey>();
    const auto it = rByKey.find(stInputKey);
    if (it == rByKey.end()) {
      FBD_LOG_ERROR("getValKeyByModInput(): m_objModInputTable 中未找到记录 Key=[%s]",
                    stInputKey.toString().c_str());
      return 1;
    }
    // Copied by value, because the input record may be deleted as soon as this block releases its
    // lock. If the whole group goes between the two blocks, the second lookup finds nothing and
    // returns 1.
    stSrcOutputKey = (*it)->stSrcOutputKey;
  }
  {
    // Taken only after the input lock is released: this operation never holds two.
    TSharedLock objOutputLock(*m_pModOutputMutex);
    const auto& rByKey = m_objModOutputTable.get<SByKey>();
    const auto it = rByKey.find(stSrcOutputKey);
    if (it == rByKey.end()) {
      FBD_LOG_ERROR("getValKeyByModInput(): m_objModOutputTable 中未找到记录 Key=[%s]",
                    stSrcOutputKey.toString().c_str());
      return 1;
    }
    // An input may read its source but not change it: the setters refuse this key, while the
    // getters accept it.
    stValueKey.bWritable = false;
    // Shares ownership of the record, so the key stays usable after deleteAllDataByGroup has
    // removed the record from the table.
    stValueKey.ptrModOutput = *it;
  }
  if (!stValueKey.isValid()) {
    FBD_LOG_ERROR("getValKeyByModInput(): 无效的输出，检查程序！");
    return 1;
  }
  return 0;
}

int CFbdDiagDataImpl::getValKeyByModOutput(const SFbdModOutputKey& stOutputKey,
                                           SFbdValueKey& stValueKey) const {
  // A key renewed from its own record (stOutputKey inside the record it holds) may hold that
  // record's last share: the record lives until the lookup is done, and goes after the lock.
  const boost::shared_ptr<SFbdModOutput> ptrPrevious = std::move(stValueKey.ptrModOutput);
  if (!stOutputKey.isValid()) {
    FBD_LOG_ERROR("getValKeyByModOutput(): 无效的输入 stOutputKey，返回失败！");
    return 1;
  }
  TSharedLock objLock(*m_pModOutputMutex);
  const auto& rByKey = m_objModOutputTable.get<SByKey>();
  const auto it = rByKey.find(stOutputKey);
  if (it == rByKey.end()) {
    FBD_LOG_ERROR("getValKeyByModOutput(): m_objModOutputTable 中未找到记录 Key=[%s]",
                  stOutputKey.toString().c_str());
    return 1;
  }
  // The module's own output may be written. Of the two lookups, this is the one that hands out
  // writable keys.
  stValueKey.bWritable = true;
  stValueKey.ptrModOutput = *it;
  if (!stValueKey.isValid()) {
    FBD_LOG_ERROR("getValKeyByModOutput(): 无效的输出，检查程序！");
    return 1;
  }
  return 0;
}

template <class TValue>
int CFbdDiagDataImpl::getValueByKey(const SFbdValueKey& stValueKey, TValue& stValue,
                                    const SFbdValueOpTexts& stTexts,
                                    const char* pszOperation) const {
  // Set before the tests, so on failure the caller sees "no value" while the other fields of
  // stValue keep what they held.
  stValue.nValid = kNoValue;
  if (!stValueKey.isValid()) {
    FBD_LOG_ERROR_FOR(pszOperation, "%s", stTexts.pszInvalidKey);
    return 1;
  }
  // Covers the type test as well as the copy, because a setter may replace the held object, and
  // with it its type, at any moment.
  TSharedLock objLock(*m_pModOutputMutex);
  const boost::any& objHeld = stValueKey.ptrModOutput->objValue;
  // The pointer form of any_cast returns null on a mismatch instead of throwing, and it converts
  // nothing: a record holding an SFbdStringValue cannot be read as an SFbdNumericValue, even if
  // its text is a number.
  const TValue* pHeld = boost::any_cast<TValue>(&objHeld);
  if (pHeld == nullptr) {
    FBD_LOG_ERROR_FOR(pszOperation, stTexts.pszSecondFailure, stValueKey.toString().c_str(),
                      heldTypeName(objHeld).c_str());
    return 1;
  }
  // Also replaces the provisional nValid with the stored one, which may itself be 2. A return of 0
  // therefore means that the type matched, not that the value is valid.
  stValue = *pHeld;
  return 0;
}

template <class TValue>
int CFbdDiagDataImpl::setValueByKey(const SFbdValueKey& stValueKey, const TValue& stValue,
                                    const SFbdValueOpTexts& stTexts, const char* pszOperation) {
  if (!stValueKey.isValid()) {
    FBD_LOG_ERROR_FOR(pszOperation, "%s", stTexts.pszInvalidKey);
    return 1;
  }
  if (!stValueKey.bWritable) {
    FBD_LOG_ERROR_FOR(pszOperation, "%s", stTexts.pszSecondFailure);
    return 1;
  }
  TExclusiveLock objLock(*m_pModOutputMutex);
  // The new value replaces the old one whatever type that had: after setStringValByKey on a record
  // that held a number, getNumericValByKey returns 1 for it. The value belongs to neither index,
  // so it can change in place without the container being told.
  stValueKey.ptrModOutput->objValue = stValue;
  return 0;
}

int CFbdDiagDataImpl::getNumericValByKey(const SFbdValueKey& stValueKey,
                                         SFbdNumericValue& stNumericValue) const {
  // The type of the second argument selects TValue, and so the one type that the record must hold
  // for this call to succeed.
  return getValueByKey(stValueKey, stNumericValue, kGetNumericTexts, __PRETTY_FUNCTION__);
}

int CFbdDiagDataImpl::setNumericValByKey(const SFbdValueKey& stValueKey,
                                         const SFbdNumericValue& stNumericValue) {
  return setValueByKey(stValueKey, stNumericValue, kSetNumericTexts, __PRETTY_FUNCTION__);
}

int CFbdDiagDataImpl::getStringValByKey(const SFbdValueKey& stValueKey,
                                        SFbdStringValue& stStringValue) const {
  return getValueByKey(stValueKey, stStringValue, kGetStringTexts, __PRETTY_FUNCTION__);
}

int CFbdDiagDataImpl::setStringValByKey(const SFbdValueKey& stValueKey,
                                        const SFbdStringValue& stStringValue) {
  return setValueByKey(stValueKey, stStringValue, kSetStringTexts, __PRETTY_FUNCTION__);
}

int CFbdDiagDataImpl::getAlarmValByKey(const SFbdValueKey& stValueKey,
                                       SFbdAlarmValue& stAlarmValue) const {
  // Copies the record's whole alarm list under the shared lock, so setters wait for as long as a
  // long list takes to copy.
  return getValueByKey(stValueKey, stAlarmValue, kGetAlarmTexts, __PRETTY_FUNCTION__);
}

int CFbdDiagDataImpl::setAlarmValByKey(const SFbdValueKey& stValueKey,
                                       const SFbdAlarmValue& stAlarmValue) {
  // Replaces the stored alarm list as a whole; nothing is appended to the earlier one.
  return setValueByKey(stValueKey, stAlarmValue, kSetAlarmTexts, __PRETTY_FUNCTION__);
}

// Uses the table manager without testing it, so it relies on initialize having returned 0.
int CFbdDiagDataImpl::getAllGroupInfo(std::vector<SFbdGroupInfo>& vecGroupInfo) const {
  static const std::string s_strGroupTableName("fbd_group");
  // Holds the database's lock on the table to the end of the operation, past the failure record.
  tqx_dbms::CRdbTableMngLockGuard objTableLock(*m_pRdbTableMng, s_strGroupTableName);
  if (!m_pRdbTableMng->selectAllColumnNoCondition(s_strGroupTableName, vecGroupInfo, std::string(),
                                                  1)) {
    FBD_LOG_ERROR("getAllGroupInfo(): 从RDB获取FBD组信息失败");
    return 1;
  }
  return 0;
}

int CFbdDiagDataImpl::getModuleInfoByGroup(const int nGroupId,
                                           std::vector<SFbdModInfo>& vecModInfo) const {
  vecModInfo.clear();
  TSharedLock objLock(*m_pModInfoMutex);
  const auto stRange = m_objModInfoTable.get<SByGroupId>().equal_range(nGroupId);
  // Iterators of an ordered index are not random access, so this walks the group once just to size
  // the vector before the copying pass.
  const auto nCount = std::distance(stRange.first, stRange.second);
  // An unknown group counts as success with an empty result; callers must look at the vector, not
  // at the return code, to tell the difference.
  if (nCount == 0) {
    FBD_LOG_WARN("getModuleInfoByGroup(): m_objModInfoTable 中未找到记录 GroupId=[%d]，返回成功",
                 nGroupId);
    return 0;
  }
  vecModInfo.reserve(static_cast<std::size_t>(nCount));
  // The first dereference gives the shared pointer, the second the record. The caller gets copies,
  // which later deletions do not affect.
  for (auto it = stRange.first; it != stRange.second; ++it) vecModInfo.push_back(**it);
  return 0;
}

// The module infos are the link from a group to its diagrams, and the other three tables are
// cleared by the names found there. A group without module infos therefore ends early, with
// nothing removed from any table.
int CFbdDiagDataImpl::deleteAllDataByGroup(const int nGroupId) {
  FBD_LOG_INFO("deleteAllDataByGroup(): 开始删除组 GrpId=[%d]", nGroupId);
  // Held to the end, so that stRange stays valid through the loop and up to the final erase.
  TExclusiveLock objModInfoLock(*m_pModInfoMutex);
  auto& rByGroupId = m_objModInfoTable.get<SByGroupId>();
  const auto stRange = rByGroupId.equal_range(nGroupId);
  if (stRange.first == stRange.second) {
    FBD_LOG_WARN("deleteAllDataByGroup(): m_objModInfoTable 中未找到记录 GroupId=[%d]，返回成功",
                 nGroupId);
    return 0;
  }
  {
    // Released in reverse order at the end of the block, before the module infos go.
    TExclusiveLock objInputLock(*m_pModInputMutex);
    TExclusiveLock objOutputLock(*m_pModOutputMutex);
    TExclusiveLock objPropLock(*m_pModPropMutex);
    std::set<std::string> setDoneDiagrams;
    for (auto it = stRange.first; it != stRange.second; ++it) {
      const std::string& strDiagramName = (*it)->getDiagramName();
      // Several modules usually share a diagram, so each name is handled once: infos with the
      // names A, A, B lead to two rounds of erasing, not three.
      if (!setDoneDiagrams.insert(strDiagramName).second) continue;
      // Erasing by key removes every record of the diagram from that table, whatever its position
      // in the key index.
      m_objModInputTable.get<SByDiagramName>().erase(strDiagramName);
      // Output records that a value key still shares leave the table here but live on until that
      // key lets go.
      m_objModOutputTable.get<SByDiagramName>().erase(strDiagramName);
      m_objModPropTable.get<SByDiagramName>().erase(strDiagramName);
    }
  }
  // Must come last: the loop reads the diagram names out of these very records, and its iterators
  // point at them.
  rByGroupId.erase(stRange.first, stRange.second);
  return 0;
}

template <class TTable, class TRecord>
void CFbdDiagDataImpl::insertRecords(CTableMutex& rMutex, TTable& rTable,
                                     const std::vector<boost::shared_ptr<TRecord>>& vecRecords,
                                     const char* pszVectorName, const char* pszRefusedFormat,
                                     const char* pszOperation) {
  // Taken once for the whole vector, so no reader sees a table with part of the vector stored.
  TExclusiveLock objLock(rMutex);
  // Needed just for its key extractor, which lets this one template name the key of any record
  // type in the log.
  const auto& rByKey = rTable.template get<SByKey>();
  for (std::size_t nPos = 0; nPos < vecRecords.size(); ++nPos) {
    const boost::shared_ptr<TRecord>& ptrRecord = vecRecords[nPos];
    // Tested before the insert, because the indices read their keys through the pointer.
    if (!ptrRecord) {
      FBD_LOG_ERROR_FOR(pszOperation, "insertAllDataByGroup(): %s[%zu] 为空指针，已跳过",
                        pszVectorName, nPos);
      continue;
    }
    // The unique key index refuses a key that is already stored, also one from earlier in the same
    // vector. The first record stays as it was and the later one is dropped.
    if (!rTable.insert(ptrRecord).second) {
      FBD_LOG_ERROR_FOR(pszOperation, pszRefusedFormat,
                        rByKey.key_extractor()(ptrRecord).toString().c_str());
    }
  }
}

// stGroupInfo serves the opening log record alone; what is stored comes from stGroupData. Skipped
// and refused records do not change the result of 0 and show up just in the log.
int CFbdDiagDataImpl::insertAllDataByGroup(const SFbdGroupInfo& stGroupInfo,
                                           const SFbdGroupData& stGroupData) {
  FBD_LOG_INFO(
      "insertAllDataByGroup(): 开始插入组 Id=[%d], BusinessType=[%d], Name=[%s], Desc=[%s]",
      stGroupInfo.Id, stGroupInfo.BusinessType, fieldText(stGroupInfo.Name).c_str(),
      fieldText(stGroupInfo.Desc).c_str());
  // Each pass releases its lock before the next begins, so a concurrent reader may find a module
  // info whose outputs are not stored yet.
  insertRecords(*m_pModInfoMutex, m_objModInfoTable, stGroupData.vecModInfo, "vecModInfo",
                "insertAllDataByGroup(): 向 m_objModInfoTable 插入失败 mod_key=[%s]",
                __PRETTY_FUNCTION__);
  insertRecords(*m_pModInputMutex, m_objModInputTable, stGroupData.vecModInput, "vecModInput",
                "insertAllDataByGroup(): 向 m_objModInputTable 插入失败 Key=[%s]",
                __PRETTY_FUNCTION__);
  insertRecords(*m_pModOutputMutex, m_objModOutputTable, stGroupData.vecModOutput, "vecModOutput",
                "insertAllDataByGroup(): 向 m_objModOutputTable 插入失败 Key=[%s]",
                __PRETTY_FUNCTION__);
  insertRecords(*m_pModPropMutex, m_objModPropTable, stGroupData.vecModProperty, "vecModProperty",
                "insertAllDataByGroup(): 向 m_objModPropTable 插入失败 Key=[%s]",
                __PRETTY_FUNCTION__);
  return 0;
}

int CFbdDiagDataImpl::getDebugResponse(const tqx_idlfile::SFBDDebugRequest& stRequest,
                                       tqx_idlfile::SFBDDebugResponse& stResponse) const {
  const std::string& strDiagramName = stRequest.sdiagramname();
  // The group id is echoed back and plays no part in the selection, which goes by diagram name
  // alone.
  stResponse.set_ngroupid(stRequest.ngroupid());
  stResponse.set_sdiagramname(strDiagramName);
  TSharedLock objLock(*m_pModOutputMutex);
  // An unknown diagram gives an empty range, and so an answer without new blocks and a return of
  // 0.
  const auto stRange = m_objModOutputTable.get<SByDiagramName>().equal_range(strDiagramName);
  for (auto it = stRange.first; it != stRange.second; ++it) {
    const SFbdModOutput& stOutput = **it;
    tqx_idlfile::SFBDDebugData* pBlock = stResponse.add_vecblock();
    pBlock->set_sinstancename(stOutput.stOutputKey.stModKey.strInstanceName);
    pBlock->set_noutportindex(stOutput.stOutputKey.nOutPortIndex);
    int nValid = kNoValue;
    // Writes straight into the block's own string. A number 2.5 becomes "2.5" with its stored
    // nValid; a record of unknown type still gets its block, with "unknown" and 2, which is why
    // the returned flag is not needed.
    stOutput.getValueString(nValid, *pBlock->mutable_svalue());
    pBlock->set_nvalid(nValid);
  }
  return 0;
}

boost::shared_ptr<CFbdDiagDataApi> getFbdDiagDataApi() {
  // The start-up step reports success as true, while initialize reports it as 0, hence the
  // comparison.
  return getSingletonInstance(g_objDiagDataMutex, g_wpDiagDataImpl,
                              [](CFbdDiagDataImpl& rImpl) { return rImpl.initialize() == 0; });
}

}  // namespace app_fbd
}  // namespace tqx_app
