// The removals a boot check shows to be plainly dead, planned as change steps: order numbers
// that name no entry or repeat an earlier one, BootNext naming no entry, entries identical to
// another (the one BootCurrent names, else the first, is kept), and, when asked, entries whose
// partition is on no disk. The plan keeps change_plan.h's order: BootNext and the orders stop
// naming an entry before it is deleted.
#pragma once

#include "host/bootvar/change_plan.h"
#include "host/machine/boot_check.h"
#include "host/support/result.h"

namespace machine {

struct FixChoice {
  bool RemoveStale = false; // also the entries of PartitionGone
};

// Fails, changing nothing, when an order that would be rewritten does not decode: a rewrite
// would drop what its bad byte meant. An empty plan carries a note saying so.
host::Result<host::ChangePlan> PlanBootFix(const BootCheck& Check, const FixChoice& Choice);

} // namespace machine
