#include "Runtime/Player/SettingsClassRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"

void AddSettingsClassesToRegistry()
{
    AddImplementedClass(ClassID(TimeManager), &TimeManager::RegisterClass, &RegisterClass_TimeManager);
    AddImplementedClass(ClassID(QualitySettings), &QualitySettings::RegisterClass, &RegisterClass_QualitySettings);
    AddImplementedClass(ClassID(PlayerSettings), &PlayerSettings::RegisterClass, &RegisterClass_PlayerSettings);
    AddImplementedClass(ClassID(BuildSettings), &BuildSettings::RegisterClass, &RegisterClass_BuildSettings);
}
