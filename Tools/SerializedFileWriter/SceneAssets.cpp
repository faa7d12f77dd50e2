#include "Tools/SerializedFileWriter/SceneAssets.h"

#include <fstream>
#include <map>
#include <sstream>

#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
template<class T>
T* Produce()
{
    Object* object = Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault);
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

bool ReadText(const std::string& path, std::string& out)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return false;
    std::stringstream text;
    text << input.rdbuf();
    out = text.str();
    return !input.bad();
}
// The package (bytes in a format no kit here reads) and one output per texture property, baked from
// that texture's pixels as raw, readable RGBA32, owned by the material.
bool AddProceduralParts(ProceduralMaterial& material, const SceneMaterialDescription& description,
                        std::map<std::string, Texture2D*>& textures, SerializedFileBuilder& file, std::vector<Object*>& made,
                        std::map<std::string, Texture*>& outputs, std::string& error)
{
    SubstanceArchive* package = Produce<SubstanceArchive>();
    if (package == nullptr)
    {
        error = "procedural packages cannot be produced in this build";
        return false;
    }
    made.push_back(package);
    package->Reset();
    package->SetName((description.name + " package").c_str());
    static const char kPackageBytes[] = "procedural package of another kit";
    package->GetPackageData().assign(reinterpret_cast<const uint8_t*>(kPackageBytes),
                                     reinterpret_cast<const uint8_t*>(kPackageBytes) + sizeof(kPackageBytes) - 1);
    if (file.AddObject(*package) == 0)
    {
        error = "could not add the package of \"" + description.name + "\" to " + file.GetPathName();
        return false;
    }
    material.SetSubstancePackage(package);
    material.SetLoadingBehavior(ProceduralMaterial::kLoadingGenerate);
    material.EnableFlag(ProceduralMaterial::Flag_Readable);
    material.EnableFlag(ProceduralMaterial::Flag_Broken, false);
    material.SetPrototypeName(description.name);
    uint32_t uid = 1;
    for (const SceneMaterialTexture& value : description.textures)
    {
        Texture2D* source = textures[value.texture];
        ProceduralTexture* output = Produce<ProceduralTexture>();
        if (output == nullptr || source == nullptr)
        {
            error = "procedural textures cannot be produced in this build";
            return false;
        }
        made.push_back(output);
        output->Reset();
        output->SetName((description.name + value.property).c_str());
        output->SetFormat(1);
        output->SetSubstanceTextureUID64((uint64_t(uid) << 32) | uid);
        ++uid;
        const int width = source->GetDataWidth(), height = source->GetDataHeight();
        output->GetBakedData().assign(source->GetRawImageData(), source->GetRawImageData() + size_t(width) * height * 4);
        TextureParameters& baked = output->GetBakedParameters();
        baked.width = width;
        baked.height = height;
        baked.mipLevels = 1;
        baked.textureFormat = int32_t(kTexFormatRGBA32);
        output->SetStoredColorSpaceNoDirtyNoApply(source->GetStoredColorSpace());
        output->SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(material.GetInstanceID()));
        if (file.AddObject(*output) == 0)
        {
            error = "could not add an output of \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
        material.GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(output->GetInstanceID()));
        outputs[value.property] = output;
    }
    return true;
}
}  // namespace

bool AddSceneAssetsToFile(const SceneAssetsDescription& assets, const std::string& descriptionFolder, SerializedFileBuilder& file,
                          std::vector<Object*>& made, std::string& error)
{
    std::map<std::string, Texture2D*> textures;
    for (const SceneTextureDescription& description : assets.textures)
    {
        Texture2D* texture = Produce<Texture2D>();
        if (texture == nullptr)
        {
            error = "textures cannot be produced in this build";
            return false;
        }
        made.push_back(texture);
        texture->Reset();
        if (!texture->InitTexture(description.width, description.height, kTexFormatRGBA32, 0, 1))
        {
            error = "the texture \"" + description.name + "\" cannot be made at its size";
            return false;
        }
        uint8_t* texels = texture->GetRawImageData();
        for (int i = 0; i < description.width * description.height; ++i)
        {
            const bool odd = ((i % description.width) + (i / description.width)) % 2 == 1;
            const ColorRGBA32& color = description.hasChecker && odd ? description.checker : description.color;
            texels[4 * i + 0] = color.r;
            texels[4 * i + 1] = color.g;
            texels[4 * i + 2] = color.b;
            texels[4 * i + 3] = color.a;
        }
        texture->SetName(description.name.c_str());
        textures[description.name] = texture;
        if (file.AddObject(*texture) == 0)
        {
            error = "could not add the texture \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
    }

    std::map<std::string, Shader*> shaders;
    for (const SceneMaterialDescription& description : assets.materials)
    {
        Shader*& shader = shaders[description.shaderFile];
        if (shader == nullptr)
        {
            const std::string path = descriptionFolder.empty() ? description.shaderFile : descriptionFolder + "/" + description.shaderFile;
            std::string text;
            if (!ReadText(path, text))
            {
                error = "the shader " + path + " of the material \"" + description.name + "\" cannot be read";
                return false;
            }
            shader = Produce<Shader>();
            if (shader == nullptr)
            {
                error = "shaders cannot be produced in this build";
                return false;
            }
            made.push_back(shader);
            shader->Reset();
            shader->SetScriptDontDirty(text.c_str());
            if (file.AddObject(*shader) == 0)
            {
                error = "could not add the shader " + path + " to " + file.GetPathName();
                return false;
            }
        }

        Nerin::Material* material = description.procedural ? Produce<ProceduralMaterial>() : Produce<Nerin::Material>();
        if (material == nullptr)
        {
            error = "materials cannot be produced in this build";
            return false;
        }
        made.push_back(material);
        material->Reset();
        material->SetName(description.name.c_str());
        material->SetShader(shader);
        std::vector<NerinStr> keywords;
        for (const std::string& keyword : description.keywords)
            keywords.push_back(keyword.c_str());
        material->SetShaderKeywords(keywords);
        // Exactly the listed values are saved.
        NerinPropertySheet& saved = material->GetSavedProperties();
        saved.Clear();
        for (const auto& value : description.floats)
            saved.m_Floats[Tintcraft::FastPropertyName(value.first.c_str())] = value.second;
        for (const auto& value : description.colors)
            saved.m_Colors[Tintcraft::FastPropertyName(value.first.c_str())] = value.second;
        std::map<std::string, Texture*> outputs;
        if (description.procedural && !AddProceduralParts(static_cast<ProceduralMaterial&>(*material), description, textures, file, made, outputs, error))
            return false;
        for (const SceneMaterialTexture& value : description.textures)
        {
            NerinPropertySheet::NerinTexEnv entry;
            entry.m_Texture = description.procedural ? outputs[value.property] : static_cast<Texture*>(textures[value.texture]);
            entry.m_Scale = value.scale;
            entry.m_Offset = value.offset;
            saved.m_TexEnvs[Tintcraft::FastPropertyName(value.property.c_str())] = entry;
        }
        if (file.AddObject(*material) == 0)
        {
            error = "could not add the material \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
    }

    for (const SceneTextAssetDescription& description : assets.textAssets)
    {
        const std::string path = descriptionFolder.empty() ? description.file : descriptionFolder + "/" + description.file;
        std::string bytes;
        if (!ReadText(path, bytes))
        {
            error = "the file " + path + " of the text asset \"" + description.name + "\" cannot be read";
            return false;
        }
        TextAsset* textAsset = Produce<TextAsset>();
        if (textAsset == nullptr)
        {
            error = "text assets cannot be produced in this build";
            return false;
        }
        made.push_back(textAsset);
        textAsset->Reset();
        textAsset->SetName(description.name.c_str());
        // Stored as read: the bytes are the asset's, whatever they hold.
        textAsset->SetScriptDontDirty(TextAsset::ScriptString(bytes.data(), bytes.size()));
        textAsset->SetPathName(description.file.c_str());
        if (file.AddObject(*textAsset) == 0)
        {
            error = "could not add the text asset \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
    }
    return true;
}
