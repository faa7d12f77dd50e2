#pragma once
// The animation library's module record: the Motion and AnimationClip classes.

struct EngineModule;
extern const EngineModule kAnimationModule;
