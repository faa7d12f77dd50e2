#include "Tools/SerializedFileWriter/Scripts/ScriptDescription.h"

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
         "game object may have several",
         ParseScript},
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
