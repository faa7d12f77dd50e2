#include "Runtime/Camera/Lighting/LightsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightProbeGroup.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Modules/EngineModule.h"

void AddLightsClassesToRegistry()
{
    AddImplementedClass(ClassID(Light), &Light::RegisterClass, &RegisterClass_Light);
    AddImplementedClass(ClassID(LightProbes), &LightProbes::RegisterClass, &RegisterClass_LightProbes);
    AddImplementedClass(ClassID(LightmapSettings), &LightmapSettings::RegisterClass, &RegisterClass_LightmapSettings);
    AddImplementedClass(ClassID(LightProbeGroup), &LightProbeGroup::RegisterClass, &RegisterClass_LightProbeGroup);
}

const EngineModule kLightsModule = {
    .name = "Lights",
    .addClasses = &AddLightsClassesToRegistry,
};
