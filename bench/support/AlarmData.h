// Alarm messages shaped like a plant's: base64 uuids of 16 random-looking bytes, a handful of
// alarms per point (key id tag), a few alarm types, one record in a hundred in a return state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "idl_files/AlarmClient.pb.h"
#include "idl_files/IntelliAlarm.pb.h"

namespace fbd_bench {

// Alarms that one point raises over the life of a table: the key id tag groups stay this small
// however large the table grows, as they do in a plant.
constexpr int64_t kAlarmsPerKeyIdTag = 4;
// Every kReturnEvery-th alarm arrives in a return state.
constexpr int64_t kReturnEvery = 100;

inline uint64_t mixBits(uint64_t llValue) {
  llValue += 0x9e3779b97f4a7c15ull;
  llValue = (llValue ^ (llValue >> 30)) * 0xbf58476d1ce4e5b9ull;
  llValue = (llValue ^ (llValue >> 27)) * 0x94d049bb133111ebull;
  return llValue ^ (llValue >> 31);
}

// The base64 text of a 16-byte uuid made from nIndex and nSalt: 24 characters, "==" at the end.
inline std::string uuidBase64(int64_t nIndex, uint64_t nSalt = 0) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const uint64_t arrHalves[2] = {mixBits(static_cast<uint64_t>(nIndex) ^ nSalt),
                                 mixBits(static_cast<uint64_t>(nIndex) + 0x5bd1e995u + nSalt)};
  unsigned char arrBytes[18] = {};
  for (int i = 0; i < 16; ++i)
    arrBytes[i] = static_cast<unsigned char>(arrHalves[i / 8] >> (8 * (i % 8)));
  std::string strText;
  strText.reserve(24);
  for (int i = 0; i < 18; i += 3) {
    const uint32_t nTriple = (arrBytes[i] << 16) | (arrBytes[i + 1] << 8) | arrBytes[i + 2];
    for (int nShift = 18; nShift >= 0; nShift -= 6) strText += kDigits[(nTriple >> nShift) & 63];
  }
  strText.resize(22);
  strText += "==";
  return strText;
}

inline std::string keyIdTag(int64_t nKeyIndex) {
  char szKey[48];
  std::snprintf(szKey, sizeof szKey, "station%02d.dev%05d.ai%03d", static_cast<int>(nKeyIndex % 7),
                static_cast<int>(nKeyIndex / 100), static_cast<int>(nKeyIndex % 100));
  return szKey;
}

// Fills pAlm as the nIndex-th alarm of a plant (uuid salted by nSalt) in domain nDomain.
inline void fillAlarm(tqx_idlfile::SAlmInfoToAlmClt* pAlm, int64_t nIndex, int nDomain,
                      uint64_t nSalt = 0) {
  pAlm->set_uuid_base64(uuidBase64(nIndex, nSalt));
  pAlm->set_domain_id(nDomain);
  pAlm->set_alm_type(static_cast<int>(1 + nIndex % 3));
  pAlm->set_key_id_tag(keyIdTag(nIndex / kAlarmsPerKeyIdTag));
  pAlm->set_logic_state(nIndex % kReturnEvery == kReturnEvery - 1
                            ? tqx_idlfile::ALM_LOGIC_UNCFM_RETURN
                            : tqx_idlfile::ALM_LOGIC_UNCFM_ALARM);
  pAlm->set_time_stamp(1766700000000 + nIndex);
  pAlm->set_alm_status(1);
  pAlm->set_location_id(3);
  pAlm->set_app_id(7);
  pAlm->set_priority(static_cast<int>(nIndex % 4));
  pAlm->set_sub_system(2);
  pAlm->set_dev_type(11);
  pAlm->set_region_id(5);
  pAlm->set_content("1号主变 高压侧A相电流越上限");
  pAlm->set_dev_group_tag("station01.grp01");
  pAlm->set_graph_name("main_wiring");
}

// A message of the nCount alarms from nFirst on.
inline void fillAddMessage(tqx_idlfile::SAlmCltAddAlm& objMsg, int64_t nFirst, int64_t nCount,
                           int nDomain, uint64_t nSalt = 0) {
  objMsg.Clear();
  objMsg.mutable_alm_info()->Reserve(static_cast<int>(nCount));
  for (int64_t i = 0; i < nCount; ++i) fillAlarm(objMsg.add_alm_info(), nFirst + i, nDomain, nSalt);
}

}  // namespace fbd_bench

namespace fbd_bench {

constexpr int kRawAlarmsPerItlAlm = 10;
// Salt of the raw-alarm uuids that intelligent alarms name, apart from the plain alarms' uuids.
constexpr uint64_t kRawUuidSalt = 0x17;

// A message of nCount intelligent alarms of domain nDomain, each naming kRawAlarmsPerItlAlm raw
// alarms of its own.
inline void fillItlAddMessage(tqx_idlfile::SIntelliAlmAdd& objMsg, int64_t nCount, int nDomain) {
  objMsg.Clear();
  objMsg.mutable_alm_info()->Reserve(static_cast<int>(nCount));
  for (int64_t i = 0; i < nCount; ++i) {
    tqx_idlfile::SIntelliAlmInfo* pItlAlm = objMsg.add_alm_info();
    pItlAlm->set_uuid_base64(uuidBase64(i, 0x11));
    pItlAlm->set_domain_id(nDomain);
    for (int j = 0; j < kRawAlarmsPerItlAlm; ++j) {
      pItlAlm->add_raw_alm_uuid(uuidBase64(i * kRawAlarmsPerItlAlm + j, kRawUuidSalt));
    }
    pItlAlm->set_priority(2);
    pItlAlm->set_time_stamp(1766700000000 + i);
    pItlAlm->set_content("2号机组 给水流量低 连锁动作");
    pItlAlm->set_disposal_plan("检查给水泵出口阀门");
  }
}

}  // namespace fbd_bench
