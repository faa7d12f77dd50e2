#pragma once
// Hands the classes of this library (time manager, player, build and quality settings) to the class
// registry; call once before RegisterAllClasses.
void AddSettingsClassesToRegistry();
