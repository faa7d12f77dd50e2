#pragma once
// Installs the platform's implementations of the object model's service interfaces that do not depend
// on the engine being set up: the player preferences. The screen manager installs itself
// (InitScreenManager). Main thread; called once at start-up and once at shut-down.

void InstallPlatformInterfaces();
// Removes what InstallPlatformInterfaces installed.
void RemovePlatformInterfaces();
