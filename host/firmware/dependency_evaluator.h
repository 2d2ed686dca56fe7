// Evaluating a decoded DXE dependency expression against the protocols a firmware has
// installed: whether a driver may be dispatched now.
#pragma once

#include <functional>
#include <span>

#include "host/firmware/handle_database.h"
#include "host/support/result.h"
#include "host/volume/dependency_expression.h"

namespace host {

// Whether Protocol is installed on some handle.
using ProtocolQuery = std::function<bool(const EFI_GUID& Protocol)>;

// The value the postfix expression leaves at its END. Refused, with the step's offset: an
// operator with too few values beneath it, an END with other than one value left, and any
// opcode the decoder refuses (should the steps come from elsewhere).
Result<bool> EvaluateDependencies(std::span<const DependencyStep> Steps,
                                  const ProtocolQuery& Installed);
// The same, a protocol installed when Handles locates it.
Result<bool> EvaluateDependencies(std::span<const DependencyStep> Steps,
                                  const HandleDatabase& Handles);

} // namespace host
