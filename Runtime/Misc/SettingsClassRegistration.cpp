#include "Runtime/Misc/SettingsClassRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"

void AddSettingsClassesToRegistry()
{
    AddImplementedClass(ClassID(TimeManager), &TimeManager::RegisterClass, &RegisterClass_TimeManager);
    AddImplementedClass(ClassID(QualitySettings), &QualitySettings::RegisterClass, &RegisterClass_QualitySettings);
    AddImplementedClass(ClassID(PlayerSettings), &PlayerSettings::RegisterClass, &RegisterClass_PlayerSettings);
    AddImplementedClass(ClassID(BuildSettings), &BuildSettings::RegisterClass, &RegisterClass_BuildSettings);
}
