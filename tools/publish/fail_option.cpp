// Reading --fail values strictly: an operation the substitute can fail, a call number that is a
// number and nothing else, an error status.
#include "tools/publish/fail_option.h"

#include "host/support/number_text.h"
#include "tools/publish/status_names.h"

namespace publish {
namespace {

// Decimal digits only, from 1: "EFI_LOAD_ERROR" or "0x10" is no call number.
std::optional<uint64_t> CallNumber(std::string_view Text) {
  host::NumberReading Read = host::ReadNumber(Text, host::NumberBase::Decimal);
  if (!Read || Read.Value == 0) {
    return std::nullopt;
  }
  return Read.Value;
}

std::string OperationNames() {
  std::string Names;
  for (const host::FailableOperationRow& Row : host::FailableOperations) {
    Names += std::string(Names.empty() ? "" : " ") + Row.Name;
  }
  return Names;
}

} // namespace

host::Result<PlannedFailure> ParseFailOption(std::string_view Text) {
  size_t First = Text.find(':');
  if (First == std::string_view::npos) {
    return host::Error{"expected OPERATION:N[:STATUS]"};
  }
  std::string_view Name = Text.substr(0, First);
  std::optional<host::FailableOperation> Operation = host::FailableOperationNamed(Name);
  if (!Operation) {
    return host::Error{"unknown operation \"" + std::string(Name) +
                       "\"; the substitute can fail: " + OperationNames()};
  }
  size_t Second = Text.find(':', First + 1);
  std::string_view Count =
      Text.substr(First + 1, Second == std::string_view::npos ? Second : Second - First - 1);
  std::optional<uint64_t> Nth = CallNumber(Count);
  if (!Nth) {
    return host::Error{"call number \"" + std::string(Count) + "\" is not a decimal number from 1"};
  }
  PlannedFailure Failure;
  Failure.Operation = *Operation;
  Failure.Nth = *Nth;
  Failure.Status = host::RowOf(*Operation).DefaultStatus;
  if (Second != std::string_view::npos) {
    std::string_view StatusText = Text.substr(Second + 1);
    std::optional<EFI_STATUS> Status = StatusFromText(StatusText);
    if (!Status) {
      return host::Error{"status \"" + std::string(StatusText) +
                         "\" is neither an EFI status name nor a number"};
    }
    // An injected failure returns at once and fills no output: only an error may say that.
    if (!EFI_ERROR(*Status)) {
      return host::Error{"status " + StatusSymbol(*Status) +
                         " is not an error; a failed call fills none of its outputs"};
    }
    Failure.Status = *Status;
  }
  return Failure;
}

std::string NeverFiredWarning(std::string_view Text, const PlannedFailure& Failure,
                              uint64_t Calls) {
  // Calls count from 1, so the planned call was reached as soon as the run made Nth of them; with
  // Nth 3, three calls are enough and two give the warning.
  if (Calls >= Failure.Nth) {
    return {};
  }
  const char* Name = host::RowOf(Failure.Operation).Name;
  std::string Made = Calls == 0   ? std::string("no ") + Name + " call"
                     : Calls == 1 ? std::string("1 ") + Name + " call"
                                  : std::to_string(Calls) + " " + Name + " calls";
  return "--fail " + std::string(Text) + " never fired: the driver made " + Made;
}

std::string FailOptionHelp() {
  std::string Help = "fail call N (from 1) of a firmware operation, OPERATION:N[:STATUS], e.g. "
                     "AllocatePool:1 or InstallAcpiTable:1:EFI_DEVICE_ERROR; without STATUS the "
                     "operation's own, ";
  for (const host::FailableOperationRow& Row : host::FailableOperations) {
    Help += std::string(Row.Operation == host::FailableOperation{} ? "" : ", ") + Row.Name + " " +
            StatusSymbol(Row.DefaultStatus);
  }
  return Help;
}

} // namespace publish
