#include "Tools/SerializedFileWriter/DataFolder/ShaderRegistry.h"

#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/SerializedFileWriter/Assets/SceneAssets.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Shaders/StandardShaders.h"
#include "Tools/SerializedFileWriter/Shaders/TerrainShaders.h"

namespace
{
// The registry's shaders follow the file's other objects, under local IDs above theirs.
const char* const kExtraResourcesFile = "Resources/nerin_builtin_extra";

// A shader of `text` named `name`, made in `file` and registered under the name.
bool AddRegistryShader(ScriptMapper& mapper, SerializedFileBuilder& file, std::vector<Object*>& made, const std::string& name,
                       const std::string& text, std::string& error)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    if (shader == nullptr)
    {
        error = "shaders cannot be produced in this build";
        return false;
    }
    shader->Reset();
    shader->SetScriptDontDirty(text.c_str());
    shader->SetName(name.c_str());
    made.push_back(shader);
    if (file.AddObject(*shader) == 0)
    {
        error = "the shader \"" + name + "\" cannot be added to " + file.GetPathName();
        return false;
    }
    mapper.AddBuiltinShader(NerinStr(name.c_str()), PPtr<Shader>(shader));
    return true;
}

bool AddTerrainShadersToRegistry(ScriptMapper& mapper, SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
{
    for (const TerrainShaderText& entry : kTerrainShaders)
        if (!AddRegistryShader(mapper, file, made, entry.name, entry.text(), error))
            return false;
    return true;
}

void AddSceneShadersToRegistry(ScriptMapper& mapper, const std::vector<Object*>& assets, const DataFolderBuilder& folder)
{
    for (Object* object : assets)
    {
        std::string path;
        LocalIdentifierInFileType localID = 0;
        if (!object->IsDerivedFrom(ClassID(Shader)) || !folder.FindObject(object->GetInstanceID(), path, localID))
            continue;
        Shader& shader = static_cast<Shader&>(*object);
        const std::string name = DeclaredShaderName(std::string(shader.GetScript().c_str(), shader.GetScript().size()));
        if (!name.empty())
            mapper.AddBuiltinShader(NerinStr(name.c_str()), PPtr<Shader>(&shader));
    }
}

// The standard shaders, by the names they declare, for a game whose levels use none of that name:
// Shader.Find finds them and a primitive made by a script gets the diffuse look, as in any game.
bool AddStandardShadersToRegistry(ScriptMapper& mapper, SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
{
    for (int i = 0; i < kStandardShaderCount; ++i)
    {
        const std::string text = kStandardShaderTexts[i];
        const std::string name = DeclaredShaderName(text);
        if (!name.empty() && mapper.FindShader(NerinStr(name.c_str())) == nullptr && !AddRegistryShader(mapper, file, made, name, text, error))
            return false;
    }
    return true;
}
}

bool FillShaderRegistries(const std::vector<ScriptMapper*>& registries, DataFolderBuilder& folder, const std::vector<Object*>& assets,
                          std::vector<Object*>& made, std::string& error)
{
    if (registries.empty())
        return true;
    for (ScriptMapper* registry : registries)
        AddSceneShadersToRegistry(*registry, assets, folder);
    SerializedFileBuilder* extra = folder.FindFile(kExtraResourcesFile);
    if (extra == nullptr)
        extra = &folder.AddFile(kExtraResourcesFile);
    for (ScriptMapper* registry : registries)
        if (!AddStandardShadersToRegistry(*registry, *extra, made, error))
            return false;
    for (ScriptMapper* registry : registries)
        if (!AddTerrainShadersToRegistry(*registry, *extra, made, error))
            return false;
    return true;
}
