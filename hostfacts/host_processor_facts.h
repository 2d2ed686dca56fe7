// The driver's ProcessorFacts on the host, over the firmware substitute's processor: the host
// side of RunningProcessorFacts(), as efi/running_processor_facts.cpp is the image's. It lives
// apart from host/ and driver/ because it is the one place that knows both.
#pragma once

#include "driver/processor_facts.h"
#include "host/firmware/host_processor.h"

namespace host {

// ProcessorFacts whose reads go to Processor and are counted there. Facts comes first: the
// driver hands its address back as This.
struct HostProcessorFacts {
  ProcessorFacts Facts;
  HostProcessor* Processor;
};

// Facts over Processor, which must outlive every read through them.
HostProcessorFacts FactsOf(HostProcessor& Processor);

} // namespace host
