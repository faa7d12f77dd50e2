// Registrars that register nothing: the sprite and runtime animator controller files have no internal
// calls on this platform.

void ExportSpritesBindings() {}
void ExportRuntimeAnimatorControllerBindings() {}
