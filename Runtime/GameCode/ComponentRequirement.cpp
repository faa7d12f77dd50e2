#include "Runtime/GameCode/ComponentRequirement.h"

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
typedef std::map<int, ComponentClassIDSet> ClassToSet;

ClassToSet* gRequiredClasses = nullptr;
ClassToSet* gConflictingClasses = nullptr;
ComponentClassIDSet* gAllowsMultipleInclusion = nullptr;
ComponentClassIDSet* gDoesComponentAllowReplacement = nullptr;
bool s_RequirementsFilled = false;

const char* const kRequiredClasses[][2] = {
    {"Renderer", "Transform"}, {"MeshFilter", "Transform"}, {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"}, {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"}, {"ParticleSystemRenderer", "Transform"}, {"Camera", "Transform"},
    {"Light", "Transform"}, {"Rigidbody", "Transform"}, {"GUIElement", "Transform"},
    {"AudioSource", "Transform"}, {"AudioListener", "Transform"}, {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"}, {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"}, {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"}, {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"}, {"TextMesh", "MeshRenderer"}, {"Collider", "Transform"},
    {"Joint", "Rigidbody"}, {"ConstantForce", "Rigidbody"}, {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"}, {"Halo", "Transform"}, {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"}, {"SkinnedCloth", "SkinnedMeshRenderer"}};

const char* const kMultipleInclusion[] = {"HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint",
                                          "AudioSource", "Skybox", "RiduRerereviz", "NetworkView"};

void StaticInitializeCallback() { ComponentRequirements::StaticInitialize(); }
void StaticDestroyCallback() { ComponentRequirements::StaticDestroy(); }
RegisterRuntimeInitializeAndCleanup s_ComponentRequirementsCallbacks(&StaticInitializeCallback, &StaticDestroyCallback);
}

void ComponentRequirements::StaticInitialize()
{
    if (gRequiredClasses)
        return;
    gRequiredClasses = NERIN_NEW(ClassToSet, kMemResource)();
    gConflictingClasses = NERIN_NEW(ClassToSet, kMemResource)();
    gAllowsMultipleInclusion = NERIN_NEW(ComponentClassIDSet, kMemResource)();
    gDoesComponentAllowReplacement = NERIN_NEW(ComponentClassIDSet, kMemResource)();
}

void ComponentRequirements::StaticDestroy()
{
    if (gRequiredClasses == nullptr)
        return;
    NERIN_DELETE(gRequiredClasses, kMemResource);
    NERIN_DELETE(gConflictingClasses, kMemResource);
    NERIN_DELETE(gAllowsMultipleInclusion, kMemResource);
    NERIN_DELETE(gDoesComponentAllowReplacement, kMemResource);
    s_RequirementsFilled = false;
}

void AddRequiredClassIMPL(const char* component, const char* required)
{
    int componentID = Object::StringToClassID(component);
    int requiredID = Object::StringToClassID(required);
    if (componentID == -1 || requiredID == -1)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(componentID, derived, false);
    for (int classID : derived)
        (*gRequiredClasses)[classID].insert(requiredID);
    (*gRequiredClasses)[componentID].insert(requiredID);
}

void InitComponentRequirements()
{
    if (s_RequirementsFilled)
        return;
    ComponentRequirements::StaticInitialize();
    s_RequirementsFilled = true;
    gRequiredClasses->clear();
    gConflictingClasses->clear();
    gAllowsMultipleInclusion->clear();
    for (const auto& rule : kRequiredClasses)
    {
        AddRequiredClassIMPL(rule[0], rule[1]);
        if (std::string(rule[0]) == "ConstantForce")
        {
            int collider = Object::StringToClassID("Collider");
            if (collider != -1)
                gDoesComponentAllowReplacement->insert(collider);
        }
    }
    for (const char* name : kMultipleInclusion)
    {
        int classID = Object::StringToClassID(name);
        if (classID != -1)
            gAllowsMultipleInclusion->insert(classID);
    }
}

const ComponentClassIDSet& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    return (*gRequiredClasses)[classID];
}

void FindAllRequiredComponentsRecursive(int classID, ComponentClassIDSet& result)
{
    InitComponentRequirements();
    if (!result.insert(classID).second)
        return;
    ComponentClassIDSet required = (*gRequiredClasses)[classID];
    for (int requiredID : required)
        FindAllRequiredComponentsRecursive(requiredID, result);
}

const ComponentClassIDSet& FindConflictingComponents(int classID)
{
    InitComponentRequirements();
    return (*gConflictingClasses)[classID];
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    return gAllowsMultipleInclusion->count(classID) != 0;
}

int GetAllowComponentReplacementClass(int classID)
{
    InitComponentRequirements();
    for (int id = classID; id > 0; id = Object::GetSuperClassID(id))
        if (gDoesComponentAllowReplacement->count(id))
            return id;
    return -1;
}
