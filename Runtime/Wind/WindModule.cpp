#include "Runtime/Wind/WindModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(WindZone), &WindZone::RegisterClass, &RegisterClass_WindZone);
    }
}

const EngineModule kWindModule = {
    .name = "Wind",
    .addClasses = &AddClasses,
};
