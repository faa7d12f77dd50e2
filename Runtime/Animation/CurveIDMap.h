#pragma once
// The map from curve identity to the index of its bound curve, as the binder's callers fill it. Its empty
// and deleted keys are set on construction; no real identity equals them (their hashes are 0 and 1).

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/AnimationBinder.h"

typedef google::dense_hash_map<CurveID, uint32_t, hash_curve, std::equal_to<CurveID>,
                               stl_allocator<std::pair<const CurveID, uint32_t>, kMemAnimationTempId>>
    CurveIDMapBase;

struct CurveIDMap : CurveIDMapBase
{
    CurveIDMap()
    {
        set_empty_key(CurveID("", -1, "", nullptr, 0));
        set_deleted_key(CurveID("", -1, "", nullptr, 1));
    }
};
