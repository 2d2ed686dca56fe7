// The module's boot-services pool over its own memory, at most 64 MiB, 16 MiB a block.
#pragma once

// Points SavedBootServices at the module's pool; later calls do nothing.
void StartModulePool();
