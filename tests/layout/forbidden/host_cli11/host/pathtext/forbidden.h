// A host library header with an include the host rule refuses; never compiled.
#pragma once

#include <CLI/CLI.hpp>
