#include "Runtime/Misc/Player.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/ResourceManager.h"

void AddStartupClassesToRegistry()
{
    AddImplementedClass(ClassID(ResourceManager), &ResourceManager::RegisterClass, &RegisterClass_ResourceManager);
    AddImplementedClass(ClassID(PreloadData), &PreloadData::RegisterClass, &RegisterClass_PreloadData);
}
