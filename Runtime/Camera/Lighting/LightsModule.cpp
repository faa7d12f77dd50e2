#include "Runtime/Camera/Lighting/LightsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Modules/EngineModule.h"

void AddLightsClassesToRegistry()
{
    AddImplementedClass(ClassID(Light), &Light::RegisterClass, &RegisterClass_Light);
}

const EngineModule kLightsModule = {
    .name = "Lights",
    .addClasses = &AddLightsClassesToRegistry,
};
