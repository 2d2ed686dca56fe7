// Plans of variable changes carried out in order.
#include "host/bootvar/change_plan.h"

namespace host {

ChangeResult CarryOutPlan(VariableStore* Store, const ChangePlan& Plan, bool DryRun) {
  ChangeResult Result;
  if (!DryRun) {
    for (const ChangeStep& Step : Plan.Steps) {
      Outcome Changed = Step.What == ChangeStep::Action::Write
                            ? Store->Write(Step.Name, Step.Attributes, Step.Data)
                            : Store->Delete(Step.Name);
      if (!Changed) {
        Result.Failure = Changed.Failure();
        break;
      }
      ++Result.Done;
    }
  }
  Result.Notes = Store->Notes();
  return Result;
}

} // namespace host
