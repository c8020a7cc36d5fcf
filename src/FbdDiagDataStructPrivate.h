#pragma once

// Internal helpers of the value text: the pieces of the alarm time that tests pin down without a
// process per time zone.

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <locale>
#include <string>

namespace tqx_app {
namespace app_fbd {

// Shown instead of an alarm time whose shifted date lies outside the calendar of the date library
// (years 1400 to 9999).
extern const char* const g_szTimeOutOfRange;

// The whole hours of the local zone's offset, from a universal and a later local reading of the
// clock, each to the second. The difference is rounded to the nearest minute first, so that a
// second boundary between the two readings cannot cost an hour; the hours are then truncated
// toward zero (UTC+5:30 gives 5, UTC-3:30 gives -3).
int computeZoneShiftHours(const boost::posix_time::ptime& objUniversal,
                          const boost::posix_time::ptime& objLocal);

// nTimeStamp (milliseconds since 1970-01-01 UTC) added to objDisplayEpoch and written through
// objLocale's time facet, the milliseconds dropped. Any 64-bit stamp is accepted: one whose shown
// date falls outside the years 1400 to 9999 gives g_szTimeOutOfRange and an ERROR record.
std::string formatShownTime(const boost::posix_time::ptime& objDisplayEpoch,
                            const std::locale& objLocale, long long nTimeStamp);

}  // namespace app_fbd
}  // namespace tqx_app
