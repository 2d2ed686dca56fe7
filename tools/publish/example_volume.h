// The example volume that ssdt-publish runs on without arguments: example/processor_ssdt.asl,
// compiled by iasl and wrapped by make-example-volume when the tool is built.
#pragma once

#include <cstdint>
#include <span>

namespace publish {

std::span<const uint8_t> ExampleVolume();

} // namespace publish
