#pragma once

// The alarm logic state: what each value means, and how the field is read and written without a
// data race.
//
// logic_state is the only field that the alarm table changes in a message it has already handed out
// in SFbdAlarmInfo handles, which read it without the table's lock. Generated message code gives no
// atomic access to the field, so the accesses that the table's lock does not order meet on one lock
// of a fixed set of stripes, chosen by the message's address:
//   - the table writes the state of a message it stores only through writeAlmLogicState, under its
//     exclusive lock and the stripe;
//   - handles read through readAlmLogicState, under the stripe only; so does the table when it
//     reads the message of a handle passed in, which it need not store;
//   - the table reads the state of a message it stores directly, under its own lock (shared or
//     exclusive) without the stripe: only that table writes the message, always under its
//     exclusive lock, which the reader's lock excludes.
// A stripe is held only for the single load or store and nothing is locked while it is held, so it
// can never take part in a deadlock: the table takes a stripe inside its own lock, handles take
// only the stripe.

#include "app_fbd/FbdAlarmInfo.h"
#include "idl_files/AlarmClient.pb.h"

namespace tqx_app {
namespace app_fbd {

// The logic state of objAlm, read under its stripe.
int readAlmLogicState(const tqx_idlfile::SAlmInfoToAlmClt& objAlm);

// Sets the logic state of objAlm to nState under its stripe; any int is kept.
void writeAlmLogicState(tqx_idlfile::SAlmInfoToAlmClt& objAlm, int nState);

// What one known logic state means and what confirming and delete-marking make of it.
struct SAlmLogicStateInfo {
  int nState;
  bool bConfirmed;
  bool bDeleted;
  bool bReturnState;  // its arrival marks the older alarms of its key id tag and type as returned
  int nAfterConfirm;
  int nAfterDelete;
  EnFbdAlarmStyle enStyle;
};

// The description of nState, or null for a state outside 0 to 4 and 20 to 23 (which callers log).
const SAlmLogicStateInfo* findAlmLogicState(int nState);

}  // namespace app_fbd
}  // namespace tqx_app
