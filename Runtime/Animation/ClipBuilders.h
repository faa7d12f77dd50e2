#pragma once
// Builders of the compiled curve data the animation core library plays (gaitrix Clip.h): the streamed
// clip builder gathers the cubic segment keys of any number of keyframe curves and writes one
// time-ordered stream; the dense clip builder allocates a table sampled at a fixed rate and fills it curve
// by curve. Vector and quaternion curves take 3 and 4 consecutive curve indices (x, y, z, w). The results
// are placed in the given allocator and belong to it. Curves without keys add nothing. One thread.

#include <cstdint>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace gaitrix
{
namespace memory { class Allocator; }
namespace animation
{
    struct StreamedClip;
    struct DenseClip;
}
}

// One cubic segment of one curve component: value(t) = ((c0 d + c1) d + c2) d + c3, d = t - time.
struct BuildCurveKey
{
    float time;
    int32_t curveIndex;
    float coeff[4];

    // By time, then by curve index.
    bool operator<(const BuildCurveKey& other) const { return time < other.time || (time == other.time && curveIndex < other.curveIndex); }
};

struct StreamedClipBuilder
{
    dynamic_array<BuildCurveKey, 4> keys{MemLabelId(kMemAnimationId)};
    uint32_t curveCount = 0;
};

StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t expectedKeyCount);
void DestroyStreamedClipBuilder(StreamedClipBuilder* builder);
// The constant before the first key (unless it lies at the lowest float), every segment, and the
// constant from the last key on, for component j at curve index firstCurve + j.
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstCurve, const AnimationCurve& curve);
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstCurve, const AnimationCurveVec3& curve);
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstCurve, const AnimationCurveQuat& curve);
// One key from an evaluation cache: its start time and coefficients.
void ConvertCacheToBuildKeys(const AnimationCurve::Cache& cache, int32_t curveIndex, StreamedClipBuilder& builder);
// Sorts the keys and writes the frames and the +infinity sentinel into clip (allocated from allocator).
// False, with the clip's data left empty, when the allocator has no room.
bool CreateStreamClipConstant(StreamedClipBuilder& builder, gaitrix::animation::StreamedClip& clip, gaitrix::memory::Allocator& allocator);

// The header and an uninitialised sample table of frames × curves floats; frames = the truncation of
// (stop - begin) × rate + 0.99999994, at least 1 (1 s at 30 Hz gives 31). False, with no table, when
// the allocator has no room.
bool CreateDenseClip(gaitrix::animation::DenseClip& clip, uint32_t curveCount, float beginTime, float stopTime, float sampleRate, gaitrix::memory::Allocator& allocator);
// Samples the curve, clamped to its end keys, at every frame.
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int32_t firstCurve, const AnimationCurve& curve);
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int32_t firstCurve, const AnimationCurveVec3& curve);
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int32_t firstCurve, const AnimationCurveQuat& curve);
