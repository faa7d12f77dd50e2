#include "Tools/SerializedFileWriter/Scripts/ScriptDescription.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
bool ParseScript(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    std::string assembly, fullName, extra;
    if (!(line.words >> assembly >> fullName) || (line.words >> extra))
        return reason = "script needs an assembly file name and a class name", false;
    SceneScriptDescription script;
    script.line = line.number;
    script.assembly = assembly;
    const size_t dot = fullName.rfind('.');
    script.className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    script.nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    if (script.className.empty() || (dot != std::string::npos && script.nameSpace.empty()))
        return reason = "\"" + fullName + "\" is not a class name", false;
    context.CurrentObject().Part<SceneScriptsDescription>().scripts.push_back(script);
    return true;
}

bool ParseScriptField(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    std::vector<SceneScriptDescription>& scripts = context.CurrentObject().Part<SceneScriptsDescription>().scripts;
    if (scripts.empty())
        return reason = "a field line follows the script line whose field it sets", false;
    SceneScriptField field;
    field.line = line.number;
    if (!(line.words >> field.name))
        return reason = "field needs a name and a value", false;
    std::getline(line.words >> std::ws, field.value);
    scripts.back().fields.push_back(field);
    return true;
}

bool ParseScriptSetting(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    std::vector<SceneScriptDescription>& scripts = context.CurrentObject().Part<SceneScriptsDescription>().scripts;
    if (scripts.empty())
        return reason = "an " + line.keyword + " line follows the script line it belongs to", false;
    SceneScriptDescription& script = scripts.back();
    std::string word, extra;
    if (!(line.words >> word) || (line.words >> extra))
        return reason = line.keyword + (line.keyword == "enabled" ? " needs true or false" : " needs one whole number"), false;
    if (line.keyword == "enabled")
    {
        if (word != "true" && word != "false")
            return reason = "enabled needs true or false, found \"" + word + "\"", false;
        script.enabled = word == "true";
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const long order = std::strtol(word.c_str(), &end, 10);
    if (*end != 0 || errno != 0 || order < INT32_MIN || order > INT32_MAX)
        return reason = "executionorder needs one whole number, found \"" + word + "\"", false;
    script.hasExecutionOrder = true;
    script.executionOrder = int(order);
    script.executionOrderLine = line.number;
    return true;
}

bool WriteScripts(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    for (const SceneScriptDescription& script : description.Part<SceneScriptsDescription>().scripts)
    {
        if (!context.target.addScript)
            return error = "\"" + description.name + "\" has a script, and scripts cannot be written here", false;
        if (context.target.addScript(go, script, context.file, error) == nullptr)
            return false;
    }
    return true;
}

const SceneAreaRegistration kScriptArea({"script",
    {
        {kSceneGameObjectBlock, "script", "<assembly> <[namespace.]class>",
         "a script behaviour running that class of the assembly (a file name of the data folder's \"Managed\" folder); a "
         "game object may have several. With the game's assemblies (--managed) an assembly or class that is not there, or "
         "a class that is no behaviour, is refused, as is an assembly missing from the data folder's \"Managed\" when that "
         "folder exists. The writer runs none of the class's code but its constructor: the behaviour stores the class's "
         "values and its field lines, and gets Awake, OnEnable and Start in the player",
         ParseScript},
        {kSceneGameObjectBlock, "enabled", "<true|false>",
         "whether the behaviour of the script line above it is enabled (default true); a disabled one gets Awake when "
         "its level loads, and OnEnable and Start once a script enables it",
         ParseScriptSetting},
        {kSceneGameObjectBlock, "executionorder", "<n>",
         "the execution order of the class of the script line above it (default 0): the Update, FixedUpdate and "
         "LateUpdate of behaviours of lower orders run first, as do their Awake calls when objects are made or "
         "activated together. It is the class's, for every behaviour of it in the data folder, so two lines giving one "
         "class different orders are refused",
         ParseScriptSetting},
        {kSceneGameObjectBlock, "field", "<name> <value>",
         "a serialized field of the script of the line above it, by the field's type: a number, true or false, a "
         "text, an enum's member, one number per component of a vector or colour, the name of a game object of "
         "the scene for a game object or a component of the field's class on it (another script's too), the name "
         "of an asset for an asset, \"none\" for null; an array's or a list's elements separated by commas; outer.inner for a field "
         "of an embedded object. Needs the game's "
         "assemblies (--managed); the fields it does not name keep the values the class gives them",
         ParseScriptField},
    },
    {
        {SceneWritePhase::GameObject, 1600, nullptr, WriteScripts},
    }});
}
