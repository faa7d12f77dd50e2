#include "Runtime/Camera/CameraEffects.h"

namespace
{
ICameraEffects* s_CameraEffects = nullptr;
}

ICameraEffects* GetICameraEffects() { return s_CameraEffects; }
void SetICameraEffects(ICameraEffects* effects) { s_CameraEffects = effects; }
