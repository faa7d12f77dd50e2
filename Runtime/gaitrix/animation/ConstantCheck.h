#pragma once
// Checks of avatar and controller constants read from files, run once after reading, before anything
// evaluates them: the evaluation trusts every index a constant stores (parents, axes, bone, hand and
// skeleton index entries, states, motion sets, blend trees, child and leaf positions, value slots).
// Each returns null for a usable constant, else a short description of the first fault found. The
// constant is only read; pure functions, any thread.

namespace gaitrix
{
namespace animation
{
    struct AvatarConstant;
    struct ControllerConstant;

    const char* ValidateAvatarConstant(const AvatarConstant& constant);
    const char* ValidateControllerConstant(const ControllerConstant& constant);
}
}
