#include "Tools/SerializedFileWriter/Scripts/ScriptFields.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <unistd.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

namespace fs = std::filesystem;

namespace
{
bool s_RuntimeRunning = false;
// The runtime's script manager; the script manager a description lists for "mainData" takes the
// manager slot when it is made, so calls into the runtime put this one back first.
MonoManager* s_RuntimeManager = nullptr;
// The file names of the assemblies loaded: the engine's and the game's.
std::vector<std::string> s_LoadedAssemblies;

void UseRuntimeScriptManager()
{
    if (s_RuntimeManager != nullptr)
        SetManagerPtrInContext(ManagerContext::kMonoManager, s_RuntimeManager);
}

std::string FieldWord(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    std::string word = text.substr(first, last - first + 1);
    // One pair of quotes goes from around one quoted run only: "Night" "Owl" keeps its quotes.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"' && word.find('"', 1) == word.size() - 1)
        word = word.substr(1, word.size() - 2);
    return word;
}

std::vector<std::string> FieldElements(const std::string& text)
{
    std::vector<std::string> out;
    if (FieldWord(text).empty())
        return out;
    size_t from = 0;
    for (;;)
    {
        const size_t comma = text.find(',', from);
        out.push_back(FieldWord(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos)
            return out;
        from = comma + 1;
    }
}

bool ParseFieldInteger(const std::string& text, long long low, unsigned long long high, unsigned long long& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    if (text[0] == '-')
    {
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (errno != 0 || *end != 0 || value < low)
            return false;
        out = static_cast<unsigned long long>(value);
        return true;
    }
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value > high)
        return false;
    out = value;
    return true;
}

bool ParseFieldFloat(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == 0 && std::isfinite(out);
}

// A number a float field holds: finite as a float too, not only as a double (1e39 would be infinity).
bool ParseFieldSingle(const std::string& text, double& out)
{
    return ParseFieldFloat(text, out) && std::fabs(out) <= double(std::numeric_limits<float>::max());
}

template<class T>
void PutFieldValue(std::vector<uint8_t>& bytes, T value)
{
    bytes.resize(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
}

// What the field lines look names up in: the scene objects, those of the script's own description
// ([ownBegin, ownEnd)) first, and the assets.
struct FieldTargets
{
    const std::vector<Object*>& gameObjects;
    size_t ownBegin, ownEnd;
    const std::vector<Object*>& assets;

    // The first scene object, in that order, for which `match` holds; null when none does.
    template<class Match>
    Object* FindSceneObject(Match match) const
    {
        for (size_t i = ownBegin; i < ownEnd; ++i)
            if (gameObjects[i] != nullptr && match(*gameObjects[i]))
                return gameObjects[i];
        for (size_t i = 0; i < gameObjects.size(); ++i)
            if ((i < ownBegin || i >= ownEnd) && gameObjects[i] != nullptr && match(*gameObjects[i]))
                return gameObjects[i];
        return nullptr;
    }
};

MonoClass* EngineObjectScriptClass() { return GetMonoManager().GetBuiltinMonoClass("Object", true); }

// The object's script wrapper when it is an instance of `klass`, else null.
MonoObject* WrapperOfClass(Object& object, MonoClass* klass)
{
    MonoObject* wrapper = ObjectToScriptingObjectImpl(&object);
    return wrapper != nullptr && mono_object_isinst(wrapper, klass) != nullptr ? wrapper : nullptr;
}

// A reference for a field of class `klass`: the named game object, a component of that class on it, or
// the named asset of that class.
bool FieldReferenceFor(MonoClass* klass, const std::string& name, const FieldTargets& lookup, MonoObject** out, std::string& error)
{
    *out = nullptr;
    if (name == "none")
        return true;
    MonoClass* engineObject = EngineObjectScriptClass();
    if (engineObject == nullptr || (klass != engineObject && !mono_class_is_subclass_of(klass, engineObject, false)))
    {
        error = std::string("a field of the class ") + mono_class_get_name(klass) + " takes no value from a field line";
        return false;
    }
    if (Object* found = lookup.FindSceneObject([&](Object& o) { return o.IsDerivedFrom(ClassID(GameObject)) && name == o.GetName(); }))
    {
        Nerin::GameObject& go = static_cast<Nerin::GameObject&>(*found);
        if ((*out = WrapperOfClass(go, klass)) != nullptr)
            return true;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if ((*out = WrapperOfClass(go.GetComponentAtIndex(i), klass)) != nullptr)
                return true;
        error = "\"" + name + "\" has no " + mono_class_get_name(klass);
        return false;
    }
    // An asset: one of the descriptions' assets, or one a component line made (a source's clip).
    const auto isAsset = [&](Object& o) {
        return !o.IsDerivedFrom(ClassID(GameObject)) && !o.IsDerivedFrom(ClassID(Component)) && name == o.GetName() && WrapperOfClass(o, klass) != nullptr;
    };
    Object* asset = nullptr;
    for (Object* object : lookup.assets)
        if (asset == nullptr && object != nullptr && isAsset(*object))
            asset = object;
    if (asset == nullptr)
        asset = lookup.FindSceneObject(isAsset);
    if (asset != nullptr)
        return *out = WrapperOfClass(*asset, klass), true;
    error = "the scene has no game object or " + std::string(mono_class_get_name(klass)) + " named \"" + name + "\"";
    return false;
}

bool EnumMemberValue(MonoClass* klass, const std::string& text, long long& out)
{
    unsigned long long number = 0;
    if (ParseFieldInteger(text, std::numeric_limits<long long>::min(), std::numeric_limits<unsigned long long>::max(), number))
        return out = static_cast<long long>(number), true;
    void* iterator = nullptr;
    while (MonoClassField* member = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(member) & MONO_FIELD_ATTR_STATIC) == 0 || text != mono_field_get_name(member))
            continue;
        long long value = 0;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), member, &value);
        const int size = mono_class_value_size(klass, nullptr);
        if (size == 1)
            value = static_cast<int8_t>(value);
        else if (size == 2)
            value = static_cast<int16_t>(value);
        else if (size == 4)
            value = static_cast<int32_t>(value);
        out = value;
        return true;
    }
    return false;
}

// The value of `text` for a field of `type`: its bytes for a value type, else the object.
bool FieldValueFor(MonoType* type, const std::string& text, const FieldTargets& lookup, std::vector<uint8_t>& bytes, MonoObject** object,
              std::string& error)
{
    *object = nullptr;
    const std::string word = FieldWord(text);
    unsigned long long integer = 0;
    double real = 0.0;
    const auto integerField = [&](long long low, unsigned long long high) {
        if (!ParseFieldInteger(word, low, high, integer))
            return error = "\"" + word + "\" is not a whole number in the field's range", false;
        return true;
    };
    // Only the kinds the player stores with a script take a value: of the whole numbers a byte and an
    // int. A field line on an sbyte, a short or a long would be written nowhere and the game would
    // keep the class's value: it is refused below with the others.
    switch (mono_type_get_type(type))
    {
        case MONO_TYPE_BOOLEAN:
            if (word != "true" && word != "false" && word != "1" && word != "0")
                return error = "\"" + word + "\" is not true or false", false;
            PutFieldValue<uint8_t>(bytes, word == "true" || word == "1");
            return true;
        case MONO_TYPE_U1: return integerField(0, 255) && (PutFieldValue(bytes, uint8_t(integer)), true);
        case MONO_TYPE_I4: return integerField(INT32_MIN, INT32_MAX) && (PutFieldValue(bytes, int32_t(integer)), true);
        case MONO_TYPE_R4:
        case MONO_TYPE_R8:
            if (!(mono_type_get_type(type) == MONO_TYPE_R4 ? ParseFieldSingle(word, real) : ParseFieldFloat(word, real)))
                return error = "\"" + word + "\" is not a finite number", false;
            if (mono_type_get_type(type) == MONO_TYPE_R4)
                PutFieldValue(bytes, float(real));
            else
                PutFieldValue(bytes, real);
            return true;
        case MONO_TYPE_STRING:
            *object = reinterpret_cast<MonoObject*>(mono_string_new(mono_domain_get(), word.c_str()));
            return true;
        case MONO_TYPE_VALUETYPE:
        {
            MonoClass* klass = mono_class_from_mono_type(type);
            const int size = mono_class_value_size(klass, nullptr);
            if (mono_class_is_enum(klass))
            {
                long long value = 0;
                if (!EnumMemberValue(klass, word, value))
                    return error = "\"" + word + "\" is not a member of " + mono_class_get_name(klass), false;
                bytes.resize(size_t(size));
                std::memcpy(bytes.data(), &value, size_t(size)); // little-endian: the low bytes
                return true;
            }
            // A structure of floats (a vector, a colour, a rectangle, a quaternion): one number each.
            std::vector<float> floats;
            void* iterator = nullptr;
            while (MonoClassField* member = mono_class_get_fields(klass, &iterator))
            {
                if ((mono_field_get_flags(member) & MONO_FIELD_ATTR_STATIC) != 0)
                    continue;
                if (mono_type_get_type(mono_field_get_type(member)) != MONO_TYPE_R4)
                    return error = std::string("a field of the structure ") + mono_class_get_name(klass) + " takes no value from a field line", false;
                floats.push_back(0.0F);
            }
            std::istringstream words(text);
            for (float& f : floats)
            {
                std::string part;
                if (!(words >> part) || !ParseFieldSingle(part, real))
                    return error = std::string("a ") + mono_class_get_name(klass) + " needs " + std::to_string(floats.size()) + " finite numbers", false;
                f = float(real);
            }
            if (std::string extra; words >> extra)
                return error = std::string("a ") + mono_class_get_name(klass) + " needs " + std::to_string(floats.size()) + " finite numbers", false;
            if (size_t(size) != floats.size() * sizeof(float))
                return error = std::string("the structure ") + mono_class_get_name(klass) + " takes no value from a field line", false;
            bytes.resize(size_t(size));
            std::memcpy(bytes.data(), floats.data(), bytes.size());
            return true;
        }
        case MONO_TYPE_CLASS:
        case MONO_TYPE_OBJECT:
            return FieldReferenceFor(mono_class_from_mono_type(type), word, lookup, object, error);
        default:
            break;
    }
    char* name = mono_type_get_name(type);
    error = std::string("a field of the type ") + (name != nullptr ? name : "?") + " takes no value from a field line";
    mono_free(name);
    return false;
}

MonoClassField* FindScriptField(MonoClass* klass, const std::string& name)
{
    for (MonoClass* at = klass; at != nullptr; at = mono_class_get_parent(at))
        if (MonoClassField* field = mono_class_get_field_from_name(at, name.c_str()))
            return field;
    return nullptr;
}

bool IsGenericList(MonoClass* klass)
{
    return std::strcmp(mono_class_get_namespace(klass), "System.Collections.Generic") == 0 && std::strcmp(mono_class_get_name(klass), "List`1") == 0;
}

MonoObject* NewObject(MonoClass* klass, std::string& error)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    MonoObject* exception = nullptr;
    if (object != nullptr)
        mono_runtime_object_init_exception(object, &exception);
    if (object == nullptr || exception != nullptr)
    {
        error = std::string("a new ") + mono_class_get_name(klass) + " cannot be made";
        return nullptr;
    }
    return object;
}

// The field `name` of `container`'s class (or a base), not static.
MonoClassField* InstanceField(MonoObject* container, const std::string& name, std::string& error)
{
    MonoClass* klass = mono_object_get_class(container);
    MonoClassField* field = FindScriptField(klass, name);
    if (field == nullptr || (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
    {
        error = std::string("the class ") + mono_class_get_name(klass) + " has no field \"" + name + "\"";
        return nullptr;
    }
    return field;
}

// The elements of `text` (separated by commas) as `elementType`, each handed to `put` as bytes or an object.
template<class Put>
bool ForEachElement(MonoType* elementType, const std::string& text, const FieldTargets& lookup, std::string& error, Put put)
{
    const std::vector<std::string> elements = FieldElements(text);
    for (size_t i = 0; i < elements.size(); ++i)
    {
        std::vector<uint8_t> bytes;
        MonoObject* object = nullptr;
        if (!FieldValueFor(elementType, elements[i], lookup, bytes, &object, error) || !put(i, bytes, object, error))
            return error = "element " + std::to_string(i) + ": " + error, false;
    }
    return true;
}

bool SetFieldFromText(MonoObject* container, MonoClassField* field, const std::string& text, const FieldTargets& lookup, std::string& error)
{
    MonoType* type = mono_field_get_type(field);
    MonoClass* klass = mono_class_from_mono_type(type);
    if (mono_type_get_type(type) == MONO_TYPE_SZARRAY)
    {
        MonoClass* elementClass = mono_class_get_element_class(klass);
        const int elementSize = mono_class_array_element_size(elementClass);
        MonoArray* array = mono_array_new(mono_domain_get(), elementClass, uintptr_t(FieldElements(text).size()));
        const bool ok = ForEachElement(mono_class_get_type(elementClass), text, lookup, error,
                                       [&](size_t i, const std::vector<uint8_t>& bytes, MonoObject* object, std::string& reason) {
                                           if (bytes.empty())
                                               mono_array_setref(array, i, object);
                                           else if (int(bytes.size()) == elementSize)
                                               std::memcpy(mono_array_addr_with_size(array, elementSize, i), bytes.data(), bytes.size());
                                           else
                                               return reason = "it does not fit the array", false;
                                           return true;
                                       });
        if (ok)
            mono_field_set_value(container, field, array);
        return ok;
    }
    if (mono_type_get_type(type) == MONO_TYPE_GENERICINST && IsGenericList(klass))
    {
        MonoMethod* add = mono_class_get_method_from_name(klass, "Add", 1);
        MonoObject* list = add != nullptr ? NewObject(klass, error) : nullptr;
        if (list == nullptr)
            return error = "a list of this kind takes no value from a field line", false;
        void* iterator = nullptr;
        MonoType* elementType = mono_signature_get_params(mono_method_signature(add), &iterator);
        const bool ok = ForEachElement(elementType, text, lookup, error,
                                       [&](size_t, std::vector<uint8_t>& bytes, MonoObject* object, std::string& reason) {
                                           void* arguments[1] = {bytes.empty() ? static_cast<void*>(object) : static_cast<void*>(bytes.data())};
                                           MonoObject* exception = nullptr;
                                           mono_runtime_invoke(add, list, arguments, &exception);
                                           return exception == nullptr || (reason = "the list refuses it", false);
                                       });
        if (ok)
            mono_field_set_value(container, field, list);
        return ok;
    }
    std::vector<uint8_t> bytes;
    MonoObject* object = nullptr;
    if (!FieldValueFor(type, text, lookup, bytes, &object, error))
        return false;
    if (bytes.empty())
        mono_field_set_value(container, field, object);
    else
        mono_field_set_value(container, field, bytes.data());
    return true;
}

// "a.b.c": the field c of the embedded object in field b of the one in field a, made where it is null.
bool ApplyScriptField(MonoObject* instance, const SceneScriptField& line, const FieldTargets& lookup, std::string& error)
{
    MonoObject* container = instance;
    std::string path = line.name;
    for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.'))
    {
        MonoClassField* field = InstanceField(container, path.substr(0, dot), error);
        if (field == nullptr)
            return false;
        MonoType* type = mono_field_get_type(field);
        MonoClass* klass = mono_class_from_mono_type(type);
        MonoClass* engineObject = EngineObjectScriptClass();
        if (mono_type_get_type(type) != MONO_TYPE_CLASS || (engineObject != nullptr && mono_class_is_subclass_of(klass, engineObject, false)))
            return error = "\"" + path.substr(0, dot) + "\" holds no embedded object", false;
        MonoObject* inner = nullptr;
        mono_field_get_value(container, field, &inner);
        if (inner == nullptr)
        {
            if ((inner = NewObject(klass, error)) == nullptr)
                return false;
            mono_field_set_value(container, field, inner);
        }
        container = inner;
        path = path.substr(dot + 1);
    }
    MonoClassField* field = InstanceField(container, path, error);
    return field != nullptr && SetFieldFromText(container, field, line.value, lookup, error);
}
} // namespace

bool StartWriterScriptRuntime(const std::string& managedFolder, int argc, const char** argv, std::string& error)
{
    std::error_code failure;
    const fs::path folder = fs::absolute(managedFolder, failure);
    if (failure || !fs::is_regular_file(folder / "NerinEngine.dll", failure))
        return error = "--managed: \"" + managedFolder + "\" has no NerinEngine.dll", false;
    std::vector<std::string> games;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
        if (entry.path().extension() == ".dll" && entry.path().filename() != "NerinEngine.dll")
            games.push_back(entry.path().filename().string());
    std::sort(games.begin(), games.end());
    if (!InitializeMonoFromMain({NERIN_MONO_LIBRARY_ROOT, folder.string()}, NERIN_MONO_CONFIG_FOLDER, argc, argv, false))
        return error = "the script runtime does not start", false;
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kObjectCreateDefault));
    if (manager == nullptr)
        return error = "the script manager cannot be made in this build", false;
    manager->Reset();
    MonoManager::AssemblyNames& names = manager->GetAssemblyNames();
    names.clear();
    names.push_back(NerinStr("NerinEngine.dll"));
    names.push_back(NerinStr());
    for (const std::string& game : games)
        names.push_back(NerinStr(game.c_str()));
    SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
    // The manager reads "Managed/<name>" below the working directory: a scratch folder whose "Managed" is
    // the folder given, for as long as it reads.
    const fs::path scratch = fs::temp_directory_path(failure) / ("nerin-writer-" + std::to_string(getpid()));
    fs::remove_all(scratch, failure);
    fs::create_directories(scratch, failure);
    fs::create_directory_symlink(folder, scratch / "Managed", failure);
    if (failure)
        return error = "--managed: a scratch folder cannot be made in " + scratch.parent_path().string(), false;
    const fs::path working = fs::current_path(failure);
    fs::current_path(scratch, failure);
    const MonoManager::AssemblyLoadFailure loaded = failure ? MonoManager::kFailedLoadingEngineOrEditorAssemblies
                                                            : manager->ReloadAssembly(manager->GetAvailableDllAssemblyMask());
    fs::current_path(working, failure);
    fs::remove_all(scratch, failure);
    if (loaded != MonoManager::kEverythingLoaded)
        return error = "--managed: the assemblies of \"" + managedFolder + "\" cannot be loaded", false;
    s_RuntimeRunning = true;
    s_RuntimeManager = manager;
    s_LoadedAssemblies = games;
    s_LoadedAssemblies.push_back("NerinEngine.dll");
    return true;
}

bool WriterScriptRuntimeRunning() { return s_RuntimeRunning; }

bool WriterAssemblyLoaded(const std::string& fileName)
{
    return std::find(s_LoadedAssemblies.begin(), s_LoadedAssemblies.end(), fileName) != s_LoadedAssemblies.end();
}

void MakeScriptInstance(RiduRerereviz& behaviour)
{
    if (!s_RuntimeRunning)
        return;
    UseRuntimeScriptManager();
    behaviour.RebuildMonoInstance(nullptr);
}

void PrepareScriptAsset(MonoScript& asset)
{
    if (!s_RuntimeRunning)
        return;
    UseRuntimeScriptManager();
    asset.RebuildFromAwake();
}

bool ApplyScriptFields(RiduRerereviz& behaviour, const std::vector<SceneScriptField>& fields, const std::vector<Object*>& gameObjects,
                       size_t ownBegin, size_t ownEnd, const std::vector<Object*>& assets, std::string& error)
{
    if (fields.empty())
        return true;
    MonoObject* instance = behaviour.GetInstance();
    if (!s_RuntimeRunning || instance == nullptr)
    {
        error = "line " + std::to_string(fields.front().line) + ": " +
                (s_RuntimeRunning ? std::string("the script's class is not a script behaviour of the assemblies of --managed")
                           : std::string("field lines need the game's assemblies (--managed)"));
        return false;
    }
    UseRuntimeScriptManager();
    const FieldTargets lookup{gameObjects, std::min(ownBegin, gameObjects.size()), std::min(ownEnd, gameObjects.size()), assets};
    for (const SceneScriptField& field : fields)
        if (!ApplyScriptField(instance, field, lookup, error))
            return error = "line " + std::to_string(field.line) + ": field " + field.name + ": " + error, false;
    return true;
}
