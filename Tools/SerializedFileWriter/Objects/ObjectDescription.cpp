#include "Tools/SerializedFileWriter/Objects/ObjectDescription.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Objects/StoredFields.h"

namespace
{
const char* const kObjectBlock = "object";

bool ParseTopLevelObject(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneStoredObjectDescription object;
    object.line = line.number;
    if (!(line.words >> object.className))
        return reason = "object needs a class name", false;
    std::getline(line.words, object.name);
    object.name = Trim(object.name, " \t\r");
    context.assets.Part<SceneStoredObjectsDescription>().objects.push_back(object);
    context.OpenBlock(kObjectBlock);
    return true;
}

bool ParseComponentObject(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneStoredObjectDescription component;
    component.line = line.number;
    std::string extra;
    if (!(line.words >> component.className) || (line.words >> extra))
        return reason = "object in a game object's block needs one class name, of a component", false;
    context.CurrentObject().Part<SceneStoredComponentsDescription>().components.push_back(component);
    return true;
}

} // namespace

bool ParseSceneFieldSetting(SceneLine& line, SceneFieldSetting& setting, std::string& reason)
{
    setting.line = line.number;
    std::string rest;
    std::getline(line.words, rest);
    rest = Trim(rest, " \t\r");
    // A path whose field names hold spaces ("Fixed Timestep") is written in double quotes.
    size_t end = rest.find_first_of(" \t");
    if (!rest.empty() && rest[0] == '"')
    {
        end = rest.find('"', 1);
        if (end == std::string::npos)
            return reason = "set's quoted path is not closed", false;
        setting.path = rest.substr(1, end - 1);
        ++end;
    }
    else
        setting.path = rest.substr(0, end);
    if (setting.path.empty())
        return reason = "set needs a field's path and a value", false;
    setting.value = end >= rest.size() ? std::string() : Trim(rest.substr(end), " \t\r");
    if (setting.value.empty())
        return reason = "set " + setting.path + " needs a value (\"\" for an empty string)", false;
    return true;
}

namespace
{
bool ParseSetting(SceneLine& line, SceneFieldSetting& setting, std::string& reason)
{
    return ParseSceneFieldSetting(line, setting, reason);
}

bool ParseObjectSetting(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneFieldSetting setting;
    if (!ParseSetting(line, setting, reason))
        return false;
    context.assets.Part<SceneStoredObjectsDescription>().objects.back().settings.push_back(setting);
    return true;
}

bool ParseGameObjectSetting(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneFieldSetting setting;
    if (!ParseSetting(line, setting, reason))
        return false;
    SceneObjectDescription& object = context.CurrentObject();
    SceneStoredComponentsDescription& stored = object.Part<SceneStoredComponentsDescription>();
    using Target = SceneStoredComponentsDescription::Target;
    const SceneKeyword* previous = context.PreviousKeyword();
    const std::string previousWord = previous != nullptr ? previous->keyword : "";
    if (previousWord == "object")
        stored.lastTarget = Target::Component, stored.lastIndex = stored.components.size() - 1;
    else if (previous != nullptr && previous->component != nullptr && !object.componentLines.empty())
    {
        // The component of the line above: the how-manieth of its class the game object's lines make.
        const SceneComponentLine& made = object.componentLines.back();
        int ordinal = 0;
        for (size_t i = 0; i + 1 < object.componentLines.size(); ++i)
            ordinal += object.componentLines[i].className == made.className ? 1 : 0;
        stored.keywordComponents.push_back({made.className, made.keyword, made.line, ordinal, {}});
        stored.lastTarget = Target::KeywordComponent, stored.lastIndex = stored.keywordComponents.size() - 1;
    }
    else if (previousWord != "set")
        stored.lastTarget = Target::GameObject;
    switch (stored.lastTarget)
    {
        case Target::Component: stored.components[stored.lastIndex].settings.push_back(setting); break;
        case Target::KeywordComponent: stored.keywordComponents[stored.lastIndex].settings.push_back(setting); break;
        case Target::GameObject: stored.gameObjectSettings.push_back(setting); break;
    }
    return true;
}

// The class an "object" line names; false with "line N: ..." when it cannot be made as asked.
bool FindMakeableClass(const SceneStoredObjectDescription& description, bool component, int& classID, std::string& error)
{
    classID = Object::StringToClassID(description.className);
    const Object::RTTI* rtti = classID < 0 ? nullptr : Object::ClassIDToRTTI(classID);
    if (rtti == nullptr)
        return error = Format("line %d: unknown class \"%s\"", description.line, description.className.c_str()), false;
    if (rtti->isAbstract || rtti->factory == nullptr)
        return error = Format("line %d: %s is abstract: name a class derived from it", description.line, description.className.c_str()), false;
    const bool isComponent = Object::IsDerivedFromClassID(classID, ClassID(Component));
    if (component && !isComponent)
        return error = Format("line %d: %s is not a component", description.line, description.className.c_str()), false;
    if (!component && isComponent)
        return error = Format("line %d: %s is a component: give it to a game object with an indented object line", description.line,
                              description.className.c_str()),
               false;
    if (!component && classID == ClassID(GameObject))
        return error = Format("line %d: a game object is made with a gameobject line", description.line), false;
    return true;
}

// The objects whose fields are set once everything is made, with their settings.
struct StoredSettingsToApply
{
    std::vector<std::pair<Object*, const std::vector<SceneFieldSetting>*>> objects;
    // The settings of components another line of a game object makes, found once every line's component
    // is made.
    struct OfKeywordComponent
    {
        Nerin::GameObject* go;
        std::string className;
        std::string keyword;
        int line;
        int ordinal;
        const std::vector<SceneFieldSetting>* settings;
    };
    std::vector<OfKeywordComponent> keywordComponents;
};

} // namespace

void SetStoredFieldsOnceMade(SceneWriteContext& context, Object& object, const std::vector<SceneFieldSetting>& settings)
{
    if (!settings.empty())
        context.state.Get<StoredSettingsToApply>().objects.emplace_back(&object, &settings);
}

namespace
{
// The global manager slot of exactly that class, -1 for none.
int GlobalManagerSlot(int classID)
{
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (Object::StringToClassID(GetManagerContextSlotClassName(slot)) == classID)
            return slot;
    return -1;
}
} // namespace

Object* FindOrMakeGlobalManager(SceneWriteContext& context, int classID, std::string& error)
{
    const std::string className = Object::ClassIDToString(classID);
    const int slot = GlobalManagerSlot(classID);
    if (slot < 0)
        return error = className + " is not one of mainData's global managers", nullptr;
    // The player loads slot k from mainData's local ID k + 1.
    const LocalIdentifierInFileType localID = slot + 1;
    SerializedFileBuilder* mainData = context.target.folder != nullptr ? context.target.folder->FindFile("mainData") : nullptr;
    if (mainData == nullptr && context.file.GetPathName() == "mainData")
        mainData = &context.file;
    if (mainData == nullptr)
        return error = "the " + className + " is one of mainData's global managers, and this data folder has no mainData before this description",
               nullptr;
    std::vector<Object*> existing;
    Object::FindObjectsOfType(classID, &existing);
    for (Object* manager : existing)
        if (manager->GetClassID() == classID && mainData->FindLocalID(manager->GetInstanceID()) == localID)
            return manager;
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    if (manager == nullptr)
        return error = className + " cannot be produced in this build", nullptr;
    context.target.assets.push_back(manager);
    manager->Reset();
    if (mainData->AddObject(*manager, localID) == 0)
        return error = Format("the %s is loaded from mainData's local ID %d, which holds another object: list %d@%d among mainData's "
                              "managers or write this description before the ones that fill mainData",
                              className.c_str(), int(localID), classID, int(localID)),
               nullptr;
    return manager;
}

bool IsLevelFileName(const std::string& fileName)
{
    if (fileName == "mainData")
        return true;
    if (fileName.compare(0, 5, "level") != 0 || fileName.size() == 5)
        return false;
    return fileName.find_first_not_of("0123456789", 5) == std::string::npos;
}

namespace
{
bool IsGlobalManagerLine(const SceneStoredObjectDescription& description)
{
    const int classID = Object::StringToClassID(description.className);
    return classID >= 0 && GlobalManagerSlot(classID) >= 0;
}

// Before any other object of the description: the global managers its object lines name, at their slots.
bool WriteStoredGlobalManagers(SceneWriteContext& context, std::string& error)
{
    for (const SceneStoredObjectDescription& description : context.assets.Part<SceneStoredObjectsDescription>().objects)
    {
        if (!IsGlobalManagerLine(description))
            continue;
        Object* manager = FindOrMakeGlobalManager(context, Object::StringToClassID(description.className), error);
        if (manager == nullptr)
            return error = Format("line %d: %s", description.line, error.c_str()), false;
        context.state.Get<StoredSettingsToApply>().objects.emplace_back(manager, &description.settings);
    }
    return true;
}
} // namespace

namespace
{
bool WriteStoredAssets(SceneWriteContext& context, std::string& error)
{
    for (const SceneStoredObjectDescription& description : context.assets.Part<SceneStoredObjectsDescription>().objects)
    {
        int classID = 0;
        if (!FindMakeableClass(description, false, classID, error))
            return false;
        if (IsGlobalManagerLine(description))
            continue;
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
        if (object == nullptr)
            return error = Format("line %d: %s cannot be produced in this build", description.line, description.className.c_str()), false;
        context.target.assets.push_back(object);
        object->Reset();
        if (!description.name.empty())
            object->SetName(description.name.c_str());
        if (!AddToSceneFile(context.file, *object, "the " + description.className + " of line " + std::to_string(description.line), error))
            return false;
        context.state.Get<StoredSettingsToApply>().objects.emplace_back(object, &description.settings);
    }
    return true;
}

bool WriteStoredComponents(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneStoredComponentsDescription& stored = description.Part<SceneStoredComponentsDescription>();
    StoredSettingsToApply& apply = context.state.Get<StoredSettingsToApply>();
    if (!stored.gameObjectSettings.empty())
        apply.objects.emplace_back(&go, &stored.gameObjectSettings);
    for (const SceneKeywordComponentSettings& settings : stored.keywordComponents)
        apply.keywordComponents.push_back({&go, settings.className, settings.keyword, settings.line, settings.ordinal, &settings.settings});
    for (const SceneStoredObjectDescription& component : stored.components)
    {
        int classID = 0;
        if (!FindMakeableClass(component, true, classID, error))
            return false;
        if (classID == ClassID(Transform))
        {
            apply.objects.emplace_back(&go.GetComponent<Transform>(), &component.settings);
            continue;
        }
        // A component of a class another line of the game object makes is that line's.
        const auto madeByLine = std::find_if(description.componentLines.begin(), description.componentLines.end(),
                                       [&](const SceneComponentLine& line) { return Object::StringToClassID(line.className) == classID; });
        if (madeByLine != description.componentLines.end())
        {
            apply.keywordComponents.push_back({&go, madeByLine->className, madeByLine->keyword, madeByLine->line, 0, &component.settings});
            continue;
        }
        Nerin::Component* made = AddSceneComponent(go, classID, error);
        if (made == nullptr)
            return error = Format("line %d: %s", component.line, error.c_str()), false;
        if (!AddToSceneFile(context.file, *made, "the " + component.className + " of \"" + description.name + "\"", error))
            return false;
        apply.objects.emplace_back(made, &component.settings);
    }
    return true;
}

// A reference names the first object made for the description of that name and of a class derived from
// the reference's: an asset by its name, a game object or any of its components by the game object's.
bool ResolveDescribedObject(SceneWriteContext& context, const std::string& name, const std::string& className, int& instanceID, std::string& reason)
{
    const int classID = Object::StringToClassID(className);
    if (classID < 0)
        return reason = "references to " + className + " cannot name objects of the description", false;
    auto matches = [&](Object& object, const char* objectName) { return object.IsDerivedFrom(classID) && name == objectName; };
    for (const std::vector<Object*>& objects : {context.DescriptionAssets(), context.DescriptionSceneObjects()})
        for (Object* object : objects)
        {
            if (matches(*object, object->GetName()))
                return instanceID = object->GetInstanceID(), true;
            if (!object->IsDerivedFrom(ClassID(GameObject)))
                continue;
            Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
            for (int c = 0; c < go.GetComponentCount(); ++c)
                if (matches(go.GetComponentAtIndex(c), go.GetName()))
                    return instanceID = go.GetComponentAtIndex(c).GetInstanceID(), true;
        }
    return reason = "no " + className + " named \"" + name + "\" in the description", false;
}

bool ApplyStoredSettings(SceneWriteContext& context, std::string& error)
{
    const StoredReferenceResolver resolve = [&context](const std::string& name, const std::string& className, int& id, std::string& reason) {
        return ResolveDescribedObject(context, name, className, id, reason);
    };
    StoredSettingsToApply& apply = context.state.Get<StoredSettingsToApply>();
    for (const StoredSettingsToApply::OfKeywordComponent& entry : apply.keywordComponents)
    {
        const int classID = Object::StringToClassID(entry.className);
        Object* found = nullptr;
        for (int c = 0, seen = 0; c < entry.go->GetComponentCount() && found == nullptr; ++c)
            if (entry.go->GetComponentAtIndex(c).GetClassID() == classID && seen++ == entry.ordinal)
                found = &entry.go->GetComponentAtIndex(c);
        if (found == nullptr)
            return error = Format("line %d: the %s line made no %s to set", entry.line, entry.keyword.c_str(), entry.className.c_str()), false;
        apply.objects.emplace_back(found, entry.settings);
    }
    for (const auto& [object, settings] : apply.objects)
        for (const SceneFieldSetting& setting : *settings)
        {
            std::string reason;
            if (!SetStoredField(*object, setting.path, setting.value, resolve, reason))
                return error = Format("line %d: %s", setting.line, reason.c_str()), false;
        }
    return true;
}

const SceneAreaRegistration kObjectArea({"object",
    {
        {kSceneTopLevel, "object", "<class> [<name>]",
         "an object of any registered class that is not a component (an asset, a level manager), with the class's "
         "defaults, named when a name is given; its set lines change its fields (--help-scene <class> lists them). A "
         "global manager (TimeManager, PhysicsManager, NetworkManager, ...: the classes the player loads from mainData's "
         "local IDs 1 to 17) is mainData's, whichever file the description is written to: the one mainData's class list "
         "made at its slot, else one made there with its defaults",
         ParseTopLevelObject},
        {kObjectBlock, "set", "<path> <value>",
         "sets the object's field at that path of the class's stored layout: field names joined by \".\", an array's "
         "element by [index] or its length by \"size\" (m_Shadows.m_Strength, m_Materials[0], m_Keys.size), in double "
         "quotes when a field's name holds spaces (\"Fixed Timestep\"). The value is "
         "typed by the field: a number (bools 0 or 1, enums as ints), the text of a string, the name of an object of the "
         "description for a reference (a game object's name for its components, \"none\" for null), one value per "
         "field for a structure (m_LocalPosition 1 2 3, a 32-bit colour as four bytes), or one per element for an array "
         "of numbers, strings or references; double quotes keep spaces in a value",
         ParseObjectSetting},
        {kSceneGameObjectBlock, "object", "<class>",
         "a component of any registered class, with the class's defaults (\"object Transform\" is the game object's "
         "own, and a class another line of the game object makes, such as the Light of a light line, is that "
         "line's component, not a second one); the set lines after it change its fields",
         ParseComponentObject},
        {kSceneGameObjectBlock, "set", "<path> <value>",
         "sets a field of what the line above it made, as a top-level object's set line does: the component of an "
         "object line, or of a line that makes one (light, camera, audiosource, animator, interactivecloth, the "
         "colliders, ...: what the keyword set leaves, m_Shadows.m_Bias 0.1 below a light line), or below any other "
         "line the game object itself (m_Layer, m_Tag, m_IsActive). A path the component's class does not store is "
         "refused",
         ParseGameObjectSetting},
    },
    {
        {SceneWritePhase::Assets, 10, WriteStoredGlobalManagers, nullptr},
        {SceneWritePhase::Assets, 400, WriteStoredAssets, nullptr},
        {SceneWritePhase::GameObject, 1800, nullptr, WriteStoredComponents},
        // After every other step, so that references may name anything the description makes.
        {SceneWritePhase::Level, 100000, ApplyStoredSettings, nullptr},
    }});
}
