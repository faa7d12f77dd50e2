#pragma once
// The animation library's module record: the Motion and AnimationClip classes.

struct EngineModule;
extern const EngineModule kAnimationModule;

// Hands Motion and AnimationClip to the class registry (the module's addClasses).
void AddAnimationClassesToRegistry();
