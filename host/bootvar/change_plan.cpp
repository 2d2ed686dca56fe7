// Plans of variable changes carried out in order.
#include "host/bootvar/change_plan.h"

namespace host {

ChangeResult CarryOutPlan(VariableStore* Store, const ChangePlan& Plan, bool DryRun) {
  ChangeResult Result;
  for (const ChangeStep& Step : Plan.Steps) {
    Outcome Changeable =
        Store->CheckChange(Step.Name, Step.What == ChangeStep::Action::Delete, Step.MustBeNew);
    if (!Changeable) {
      Result.Failure = Error(Changeable.Message() + "; nothing changed");
      Result.Notes = Store->Notes();
      return Result;
    }
  }
  if (!DryRun) {
    Store->RemoveStaleTemporaries();
    for (const ChangeStep& Step : Plan.Steps) {
      Outcome Changed = Step.What == ChangeStep::Action::Delete ? Store->Delete(Step.Name)
                        : Step.MustBeNew ? Store->Create(Step.Name, Step.Attributes, Step.Data)
                                         : Store->Write(Step.Name, Step.Attributes, Step.Data);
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
