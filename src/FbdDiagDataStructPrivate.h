#pragma once

// Internal helpers of the diagnostic records: the pieces of the value text that the debug answer
// and the store's log records share, and that tests pin down without a process per time zone.

#include <boost/any.hpp>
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

// The readable name of the type that objValue holds, for log records: "void" when it is empty,
// "struct " and the qualified name for a named type (struct tqx_app::app_fbd::SFbdNumericValue),
// the plain name otherwise ("int").
std::string getHeldTypeName(const boost::any& objValue);

}  // namespace app_fbd
}  // namespace tqx_app
