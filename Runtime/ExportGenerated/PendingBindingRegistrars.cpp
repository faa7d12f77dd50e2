// Registrars that register nothing: those of the binding files whose families are not part of this build
// yet (a family's binding file replaces its line here when its bindings are built), and the sprite and
// runtime animator controller files, which have no internal calls on this platform.

void ExportSpritesBindings() {}
void ExportRuntimeAnimatorControllerBindings() {}
void ExportNetworking() {}
