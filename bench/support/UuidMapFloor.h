// The floor of a lookup by uuid: a std::unordered_map from the uuid text to the shared alarm
// message, as an application would keep its alarms without the library. A lookup finds the uuid
// and shares its message, as getAlarmByUuid does with a handle.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <unordered_map>

#include "idl_files/AlarmClient.pb.h"

namespace fbd_bench {

using TUuidMapFloor =
    std::unordered_map<std::string, boost::shared_ptr<const tqx_idlfile::SAlmInfoToAlmClt>>;

}  // namespace fbd_bench
