#pragma once
// Muscle clip evaluation for one playing instance. The body root a clip animates splits into a motion
// frame (the root's position with its height, turned about +Y only) and the body relative to that frame;
// the root motion of an evaluation is the change of the motion frame since the previous time, and the
// pose carries the body relative to the current frame. The constant's flags decide which parts of the
// root's movement stay in the pose (loop blending bakes them) and how the frames are placed (level,
// orientation offset, original position and orientation, height from the feet).
//
// EvaluateClipMuscle serves humanoid avatars (pose, loop blend, root motion, feet at the previous time,
// the target of target matching, mirroring); EvaluateClipRootMotionDeltaX serves generic rigs from the
// clip's motion curves. Neither allocates: the loop-blend scratch pose lives on the stack. Both read the
// shared constant and write only the instance's memory (its streamed-clip cursor) and output.
// InitClipMuscleAverageSpeed measures a constant while it is being built, before it is shared.

#include <cstdint>

#include "Runtime/gaitrix/generic/xform.h"

namespace gaitrix
{
namespace memory { class Allocator; }
namespace animation
{
    struct ClipMuscleConstant;
    struct ClipMuscleInput;
    struct ClipMuscleOutput;
    struct ClipMuscleMemory;

    // Samples the clip at the input's previous, current and target times: the output's values, human
    // pose (goals in the current motion frame), m_MotionX (m_MotionCurrentX identity), the previous feet,
    // m_TargetX and m_NormalizedTime. m_MotionStartX and m_MotionStopX are left alone.
    void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, ClipMuscleOutput& output, ClipMuscleMemory& memory);
    // Root motion from the motion curves ("MotionT.x" ..): m_MotionX and the current, start and stop
    // motion frames; identity when the clip has no motion curves. Nothing else of the output changes.
    void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input, ClipMuscleOutput& output, ClipMuscleMemory& memory);
    // The average velocity (in the moving frame, units per second) and turning rate (radians per second)
    // over sampleCount steps from the start to the stop time; both zero when sampleCount is below 1.
    void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, memory::Allocator& allocator, int32_t sampleCount);

    // The rotation about +Y that q applies after bringing its +Y axis back upright.
    math::float4 ComputeYaw(const math::float4& q);
    // The frame turn of the constant's orientation offset (degrees about +Y, clamped to a half turn).
    math::float4 OrientationOffsetQ(float degrees);
}
}
