#include "Tools/SerializedFileWriter/ScriptDescription.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Tools/SerializedFileWriter/SceneKeywords.h"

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
    },
    {
        {SceneWritePhase::GameObject, 1600, nullptr, WriteScripts},
    }});
}
