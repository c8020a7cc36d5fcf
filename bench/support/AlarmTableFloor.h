// The floor of the alarm table: a multi-index container with the table's four indices (arrival
// order, unique uuid, domain, key id tag) and their settings, into which prebuilt entries are
// inserted with every hashed index reserved beforehand. No lock, no message handling, no return
// marking: what is left is the cost of the container itself.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include "alarm_client/AlarmDataMng.h"
#include "idl_files/AlarmClient.pb.h"

namespace fbd_bench {

struct SFloorAlarmEntry {
  explicit SFloorAlarmEntry(boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt> ptrAlmIn)
      : ptrAlm(std::move(ptrAlmIn)) {}

  const std::string& getUuidBase64() const { return ptrAlm->uuid_base64(); }
  int getDomainId() const { return ptrAlm->domain_id(); }
  const std::string& getKeyIdTag() const { return ptrAlm->key_id_tag(); }

  bool bHistorical = false;
  bool bReturned = false;
  int nSyncSeq = -1;
  boost::shared_ptr<tqx_idlfile::SAlmInfoToAlmClt> ptrAlm;
};

namespace bmi = boost::multi_index;

// The text keys hashed by std::hash, as the table hashes its key id tags; the uuids stay the
// message's plain text here.
using TFloorAlarmTable = bmi::multi_index_container<
    SFloorAlarmEntry,
    bmi::indexed_by<bmi::sequenced<>,
                    bmi::hashed_unique<bmi::const_mem_fun<SFloorAlarmEntry, const std::string&,
                                                          &SFloorAlarmEntry::getUuidBase64>,
                                       std::hash<std::string>>,
                    bmi::hashed_non_unique<
                        bmi::const_mem_fun<SFloorAlarmEntry, int, &SFloorAlarmEntry::getDomainId>>,
                    bmi::hashed_non_unique<bmi::const_mem_fun<SFloorAlarmEntry, const std::string&,
                                                              &SFloorAlarmEntry::getKeyIdTag>,
                                           std::hash<std::string>>>>;

// The table's index settings, and room for nCount entries in every hashed index, so that no
// insertion rehashes.
inline void reserveFloor(TFloorAlarmTable& rTable, size_t nCount) {
  using tqx_app::app_fbd::CAlarmDataMng;
  rTable.get<1>().max_load_factor(CAlarmDataMng::kUuidIndexLoadFactor);
  rTable.get<2>().max_load_factor(CAlarmDataMng::kDomainIndexLoadFactor);
  rTable.get<3>().max_load_factor(CAlarmDataMng::kKeyIdTagIndexLoadFactor);
  rTable.get<1>().reserve(nCount);
  rTable.get<2>().reserve(nCount);
  rTable.get<3>().reserve(nCount);
}

}  // namespace fbd_bench
