#include "Runtime/Allocator/AllocatorLabels.h"

// Constant-initialised so that allocations made by static initialisers of other files already carry
// the right labels; InitializeMemoryLabels stores the same values again.
#define NERIN_DEFINE_LABEL_GLOBAL(name) \
    MemLabelId kMem##name = MemLabelId(kMem##name##Id); \
    MemLabelId kMem##name##Temp = MemLabelId(kMem##name##TempId);
NERIN_MEMORY_LABELS(NERIN_DEFINE_LABEL_GLOBAL)
#undef NERIN_DEFINE_LABEL_GLOBAL

const char* const MemLabelName[kMemLabelCount] = {
#define NERIN_LABEL_NAME(name) #name,
    NERIN_MEMORY_LABELS(NERIN_LABEL_NAME)
#undef NERIN_LABEL_NAME
    "MemLabelSeperator",
#define NERIN_TEMP_LABEL_NAME(name) #name "Temp",
    NERIN_MEMORY_LABELS(NERIN_TEMP_LABEL_NAME)
#undef NERIN_TEMP_LABEL_NAME
};

void InitializeMemoryLabels()
{
#define NERIN_STORE_LABEL(name) \
    kMem##name = MemLabelId(kMem##name##Id); \
    kMem##name##Temp = MemLabelId(kMem##name##TempId);
    NERIN_MEMORY_LABELS(NERIN_STORE_LABEL)
#undef NERIN_STORE_LABEL
}
