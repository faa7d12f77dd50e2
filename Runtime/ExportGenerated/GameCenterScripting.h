#pragma once
// The script runtime's receiver of Game Center results: calls the static methods of the managed
// GameCenterPlatform class by name and builds its value records (GcUserProfileData, GcAchievementData,
// GcAchievementDescriptionData, GcScoreData) field by field in declaration order. Installed with the
// bindings; a class or method that the loaded assemblies lack is logged and the call is dropped. On the
// main thread or an attached thread.

class IGameCenterScripting;

// The one instance.
IGameCenterScripting& GetGameCenterMonoScripting();
