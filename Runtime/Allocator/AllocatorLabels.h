#pragma once
// Memory labels name what a block of memory is for. Labels 0..87 are named, 88 is the separator,
// 89..176 are the temporary twins (n + 89), 177 is the count and has no allocator, and custom
// allocators are handed labels from 4096 upward. A MemLabelId is a plain value passed by copy.

#include <cstdint>

#include "Runtime/Allocator/AllocatorLabelNames.h"

enum MemLabelIdentifier : int32_t
{
#define NERIN_DECLARE_LABEL_ID(name) kMem##name##Id,
    NERIN_MEMORY_LABELS(NERIN_DECLARE_LABEL_ID)
#undef NERIN_DECLARE_LABEL_ID
    kMemLabelSeperatorId,
#define NERIN_DECLARE_TEMP_LABEL_ID(name) kMem##name##TempId,
    NERIN_MEMORY_LABELS(NERIN_DECLARE_TEMP_LABEL_ID)
#undef NERIN_DECLARE_TEMP_LABEL_ID
    kMemLabelCount,
    kMemFirstCustomLabel = 4096
};

static_assert(kMemLabelSeperatorId == 88, "the separator sits between named labels and their twins");
static_assert(kMemDefaultTempId == 89 && kMemLabelCount == 177, "label n + 89 is the twin of label n");

struct MemLabelId
{
    MemLabelIdentifier label;

    constexpr MemLabelId() : label(kMemDefaultId) {}
    constexpr explicit MemLabelId(MemLabelIdentifier id) : label(id) {}
    constexpr bool operator==(const MemLabelId& o) const { return label == o.label; }
    constexpr bool operator!=(const MemLabelId& o) const { return label != o.label; }
};

// Globals named kMem<Name> and kMem<Name>Temp; InitializeMemoryLabels stores their values.
#define NERIN_DECLARE_LABEL_GLOBAL(name) extern MemLabelId kMem##name; extern MemLabelId kMem##name##Temp;
NERIN_MEMORY_LABELS(NERIN_DECLARE_LABEL_GLOBAL)
#undef NERIN_DECLARE_LABEL_GLOBAL

// Name of each of the 177 labels, indexed by label.
extern const char* const MemLabelName[kMemLabelCount];

void InitializeMemoryLabels();

inline bool IsTempLabel(MemLabelId label) { return label.label > kMemLabelSeperatorId && label.label < kMemLabelCount; }
