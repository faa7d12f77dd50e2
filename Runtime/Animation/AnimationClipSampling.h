#pragma once
// Posing a hierarchy at one time of a clip without an Animation component: every curve of two or more
// keys is bound on its own below the game object and its value written at once. Binds anew on each call,
// so it suits occasional posing. Main thread only.

class AnimationClip;
namespace Nerin { class GameObject; }

// Writes the clip's values at `time` (wrapped into the clip's range by the legacy `wrapMode`) into the
// game object's hierarchy. Curves that do not bind are skipped; later curves on the same target win.
void SampleAnimation(Nerin::GameObject& go, AnimationClip& clip, float time, int wrapMode);
