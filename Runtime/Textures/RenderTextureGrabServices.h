#pragma once
// The grab-pass services of the shader library answered by render textures, the temporary pool and the
// render manager's current camera (through IRenderManager): without a render manager no camera is
// current and grab passes do nothing; without the pool they get no texture. The textures module
// installs it. Main thread only.

namespace Tintcraft
{
class IGrabPassServices;
}

Tintcraft::IGrabPassServices& GetRenderTextureGrabServices();
