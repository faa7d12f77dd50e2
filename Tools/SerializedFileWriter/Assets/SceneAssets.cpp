#include "Tools/SerializedFileWriter/Assets/SceneAssets.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/ProceduralKit/Render.h"
#include "Runtime/Procedural/ProceduralLinker.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Procedural/ProceduralDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/Shaders/StandardShaders.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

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
// One output of a package as the kit renders it: every level of its mip chain, level 0 first, rows top
// first, RGBA8 or DXT5 as the output is.
struct RenderedOutput
{
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    int mipCount = 0;
    uint32_t pixelFormat = kPkitFormatRGBA8;
};

// Every output of the package rendered by the kit with the inputs' default values, which are the values
// the material stores: the pixels the player generates when the material loads. Image inputs are white,
// as the player hands an image input without a texture. False with the kit's step that failed.
bool RenderPackageOutputs(const std::vector<uint8_t>& bytes, const pkit::Package& package, std::map<uint32_t, RenderedOutput>& rendered,
                          std::string& reason)
{
    PkitLinkerContext* linkerContext = nullptr;
    if (pkitLinkerContextInit(&linkerContext, kPkitLinkerApiVersion, kPkitEngineId) != kPkitOk)
        return reason = "the procedural kit's linker cannot be started", false;
    PkitLinkerHandle* linker = nullptr;
    std::vector<uint8_t> linked;
    if (pkitLinkerHandleInit(&linker, linkerContext) == kPkitOk && pkitLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()) == kPkitOk)
    {
        bool selected = true;
        for (const pkit::OutputDef& output : package.outputs)
            selected = selected && pkitLinkerHandleSelectOutputs(linker, kPkitSelectOutput, output.uid) == kPkitOk;
        const void* data = nullptr;
        size_t size = 0;
        if (selected && pkitLinkerHandleLink(linker, &data, &size) == kPkitOk && data != nullptr)
            linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    if (linker != nullptr)
        pkitLinkerHandleRelease(linker);
    pkitLinkerContextRelease(linkerContext);
    if (linked.empty())
        return reason = "the procedural kit could not link it", false;

    PkitContext* context = nullptr;
    if (pkitContextInitImpl(&context, nullptr, kPkitEngineApiVersion, 0) != kPkitOk)
        return reason = "the procedural kit cannot be started", false;
    PkitHandle* handle = nullptr;
    std::vector<uint32_t> uids;
    for (const pkit::OutputDef& output : package.outputs)
        uids.push_back(output.uid);
    bool done = pkitHandleInit(&handle, context, linked.data(), linked.size(), nullptr) == kPkitOk &&
                pkitHandlePushOutputs(handle, kPkitPushOutputsRender, uids.data(), unsigned(uids.size()), 0) == kPkitOk &&
                pkitHandleStart(handle, 0) == kPkitOk;
    // The render is done when the start returns: its results are taken before the handle lets them go.
    for (size_t i = 0; done && i < uids.size(); ++i)
    {
        PkitTexture texture{};
        done = pkitHandleGetOutputs(handle, kPkitGetOutputsByUID, &uids[i], 1, &texture) == kPkitOk && texture.buffer != nullptr;
        if (!done)
            break;
        RenderedOutput& output = rendered[uids[i]];
        output.width = texture.level0Width;
        output.height = texture.level0Height;
        output.pixelFormat = texture.pixelFormat;
        output.mipCount = texture.mipmapCount != 0 ? texture.mipmapCount : pkit::MipCount(output.width, output.height);
        size_t total = 0;
        for (int level = 0; level < output.mipCount; ++level)
            total += pkit::LevelBytes(output.pixelFormat, std::max(output.width >> level, 1), std::max(output.height >> level, 1));
        const uint8_t* pixels = static_cast<const uint8_t*>(texture.buffer);
        output.bytes.assign(pixels, pixels + total);
        std::free(texture.buffer);
    }
    if (handle != nullptr)
        pkitHandleRelease(handle);
    pkitContextRelease(context);
    if (!done)
        return reason = "the procedural kit could not render it", false;
    return true;
}

// The inputs, size and outputs of a package of the player's kit, mirrored into the material: one
// output texture per package output, raw or compressed as the output is, with the pixels the kit
// renders of it baked in, which the player shows until it generates them and keeps when its kit
// refuses the package.
bool AddPackageOutputs(ProceduralMaterial& material, const ProceduralPackageDescription& parsed, const std::vector<uint8_t>& bytes,
                       const std::string& packagePath, const SceneMaterialDescription& description, SerializedFileBuilder& file,
                       std::vector<Object*>& made, std::map<std::string, Texture*>& outputs, std::string& error)
{
    const pkit::Package& package = parsed.package;
    std::map<uint32_t, RenderedOutput> rendered;
    std::string reason;
    if (!RenderPackageOutputs(bytes, package, rendered, reason))
    {
        error = "the package " + packagePath + " of the material \"" + description.name + "\" cannot be baked: " + reason;
        return false;
    }
    for (uint16_t i = 0; i < package.inputs.size(); ++i)
    {
        SubstanceInput input = MakeSubstanceInputOfPackage(package.inputs[i], i);
        input.minimum = parsed.ranges[i].minimum;
        input.maximum = parsed.ranges[i].maximum;
        input.EnableFlag(SubstanceInput::InputFlag_Clamp, parsed.ranges[i].clamp);
        input.alteredTexturesUID = GetOutputsAlteredByInput(package, i);
        material.GetSubstanceInputs().push_back(input);
    }
    const pkit::Graph& graph = package.graph;
    if (graph.width.input == kPackageConstant)
        material.SetSize(int(graph.width.value), int(graph.height.value));
    else
        material.SetSize(int(int32_t(package.inputs[graph.width.input].value[graph.width.component])),
                         int(int32_t(package.inputs[graph.height.input].value[graph.height.component])));
    bool readable = false;
    std::map<std::string, ProceduralTexture*> byName;
    for (const pkit::OutputDef& source : package.outputs)
    {
        ProceduralTexture* output = Produce<ProceduralTexture>();
        if (output == nullptr)
        {
            error = "procedural textures cannot be produced in this build";
            return false;
        }
        made.push_back(output);
        output->Reset();
        output->SetName(source.identifier.c_str());
        const bool raw = source.pixelFormat == kPkitFormatRGBA8;
        readable = readable || raw;
        output->SetFormat(raw ? 1 : 0);
        output->SetType(int(source.usage));
        output->SetSubstanceTextureUID64((uint64_t(source.uid) << 32) | source.uid);
        output->SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(material.GetInstanceID()));
        const RenderedOutput& pixels = rendered[source.uid];
        output->GetBakedData().assign(pixels.bytes.data(), pixels.bytes.data() + pixels.bytes.size());
        TextureParameters& baked = output->GetBakedParameters();
        baked.width = pixels.width;
        baked.height = pixels.height;
        baked.mipLevels = pixels.mipCount;
        baked.textureFormat = int32_t(pixels.pixelFormat == kPkitFormatDXT5 ? kTexFormatDXT5 : kTexFormatRGBA32);
        if (file.AddObject(*output) == 0)
        {
            error = "could not add an output of \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
        material.GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(output->GetInstanceID()));
        byName[source.identifier] = output;
    }
    material.EnableFlag(ProceduralMaterial::Flag_Readable, readable);
    for (const SceneMaterialTexture& value : description.outputs)
    {
        auto found = byName.find(value.texture);
        if (found == byName.end())
        {
            error = "the package " + packagePath + " of the material \"" + description.name + "\" has no output \"" + value.texture + "\"";
            return false;
        }
        outputs[value.property] = found->second;
    }
    return true;
}

// A procedural material's package and outputs. With a package description the package is compiled
// from it (AddPackageOutputs); without one it holds bytes in a format no kit here reads, and there is
// one output per texture property, baked from that texture's pixels as raw, readable RGBA32.
bool AddProceduralParts(ProceduralMaterial& material, const SceneMaterialDescription& description, const std::string& descriptionFolder,
                        std::map<std::string, Texture*>& textures, SerializedFileBuilder& file, std::vector<Object*>& made,
                        std::map<std::string, Texture*>& outputs, std::string& error)
{
    ProceduralPackageDescription parsed;
    std::vector<uint8_t> bytes;
    const std::string packagePath = description.proceduralPackage.empty()
                                        ? description.proceduralPackage
                                        : SceneFilePath(descriptionFolder, description.proceduralPackage);
    if (!description.proceduralPackage.empty())
    {
        std::string text, reason;
        if (!ReadText(packagePath, text))
        {
            error = "the procedural package " + packagePath + " of the material \"" + description.name + "\" cannot be read";
            return false;
        }
        if (!ParseProceduralPackage(text, parsed, reason))
        {
            error = packagePath + ": " + reason;
            return false;
        }
        bytes = pkit::WritePackage(parsed.package);
    }
    else
    {
        static const char kForeignBytes[] = "procedural package of another kit";
        bytes.assign(kForeignBytes, kForeignBytes + sizeof(kForeignBytes) - 1);
    }

    SubstanceArchive* package = Produce<SubstanceArchive>();
    if (package == nullptr)
    {
        error = "procedural packages cannot be produced in this build";
        return false;
    }
    made.push_back(package);
    package->Reset();
    package->SetName((description.name + " package").c_str());
    package->GetPackageData().assign(bytes.data(), bytes.data() + bytes.size());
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
    if (!description.proceduralPackage.empty())
        return AddPackageOutputs(material, parsed, bytes, packagePath, description, file, made, outputs, error);

    uint32_t uid = 1;
    for (const SceneMaterialTexture& value : description.textures)
    {
        Texture2D* source = dynamic_cast<Texture2D*>(textures[value.texture]);
        if (source != nullptr && (source->GetTextureFormat() != kTexFormatRGBA32 || source->GetDimension() != kTexDim2D))
        {
            error = "the texture \"" + value.texture + "\" of the procedural material \"" + description.name + "\" is not an rgba32 2D texture";
            return false;
        }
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

namespace
{
// Past spaces, line breaks and comments from `at`; npos inside a comment that never closes.
size_t SkipShaderBlanks(const std::string& text, size_t at)
{
    while (at < text.size())
    {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++at;
        else if (text.compare(at, 2, "//") == 0)
        {
            at = text.find('\n', at);
            if (at == std::string::npos)
                return text.size();
        }
        else if (text.compare(at, 2, "/*") == 0)
        {
            at = text.find("*/", at + 2);
            if (at == std::string::npos)
                return at;
            at += 2;
        }
        else
            break;
    }
    return at;
}
} // namespace

std::string DeclaredShaderName(const std::string& text)
{
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    at = SkipShaderBlanks(text, at);
    const char* const keyword = "shader";
    if (at == std::string::npos || text.size() - at < 6)
        return std::string();
    for (size_t i = 0; i < 6; ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != keyword[i])
            return std::string();
    at += 6;
    if (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
        return std::string();
    at = SkipShaderBlanks(text, at);
    if (at == std::string::npos || at >= text.size() || text[at] != '"')
        return std::string();
    const size_t close = text.find('"', at + 1);
    return close == std::string::npos ? std::string() : text.substr(at + 1, close - at - 1);
}

const char* StandardShaderText(const std::string& name)
{
    for (int i = 0; i < kStandardShaderCount; ++i)
        if (DeclaredShaderName(kStandardShaderTexts[i]) == name)
            return kStandardShaderTexts[i];
    return nullptr;
}

bool AddSceneAssetsToFile(const SceneBasicAssetsDescription& assets, const std::string& descriptionFolder, SerializedFileBuilder& file,
                          std::vector<Object*>& made, std::string& error, SerializedFileBuilder* shaderFile,
                          std::map<std::string, Shader*>* shadersOfFolder)
{
    SerializedFileBuilder& shadersInto = shaderFile != nullptr ? *shaderFile : file;
    std::map<std::string, Texture*> textures;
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
        if (!description.file.empty())
        {
            if (!FillTextureFromImageFile(*texture, descriptionFolder, description.file, description.options, error))
            {
                error = "the texture \"" + description.name + "\": " + error;
                return false;
            }
        }
        else
        {
            const ImageTextureSettings settings = description.options.Resolved(false);
            DecodedImage image;
            image.width = description.width;
            image.height = description.height;
            image.rgba.resize(size_t(description.width) * size_t(description.height) * 4);
            for (int i = 0; i < description.width * description.height; ++i)
            {
                const bool odd = ((i % description.width) + (i / description.width)) % 2 == 1;
                const ColorRGBA32& color = description.hasChecker && odd ? description.checker : description.color;
                image.rgba[size_t(4 * i) + 0] = color.r;
                image.rgba[size_t(4 * i) + 1] = color.g;
                image.rgba[size_t(4 * i) + 2] = color.b;
                image.rgba[size_t(4 * i) + 3] = color.a;
                image.hasAlpha = image.hasAlpha || color.a != 255;
            }
            if (!FillTextureFromImage(*texture, image, settings, error))
            {
                error = "the texture \"" + description.name + "\" cannot be made at its size";
                return false;
            }
        }
        texture->SetName(description.name.c_str());
        textures[description.name] = texture;
        if (file.AddObject(*texture) == 0)
        {
            error = "could not add the texture \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
    }
    if (!AddImageTexturesToFile(assets.imageTextures, descriptionFolder, file, made, textures, error))
        return false;

    std::map<std::string, Shader*> ownShaders;
    std::map<std::string, Shader*>& shaders = shadersOfFolder != nullptr ? *shadersOfFolder : ownShaders;
    for (const SceneMaterialDescription& description : assets.materials)
    {
        const std::string path = description.standardShader.empty() ? SceneFilePath(descriptionFolder, description.shaderFile)
                                                                    : "the standard shader \"" + description.standardShader + "\"";
        // One shader a file, however many descriptions' materials name it; one of each standard shader,
        // shared with the models' materials.
        std::error_code unresolved;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, unresolved);
        Shader*& shader = shaders[!description.standardShader.empty() ? "standard shader " + description.standardShader
                                  : unresolved                      ? path
                                                                    : resolved.string()];
        if (shader == nullptr)
        {
            std::string text;
            if (!description.standardShader.empty())
                text = StandardShaderText(description.standardShader);
            else if (!ReadText(path, text))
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
            if (shadersInto.AddObject(*shader) == 0)
            {
                error = "could not add the shader " + path + " to " + shadersInto.GetPathName();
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
        if (description.procedural &&
            !AddProceduralParts(static_cast<ProceduralMaterial&>(*material), description, descriptionFolder, textures, file, made, outputs, error))
            return false;
        for (const std::vector<SceneMaterialTexture>* values : {&description.textures, &description.outputs})
            for (const SceneMaterialTexture& value : *values)
            {
                NerinPropertySheet::NerinTexEnv entry;
                entry.m_Texture = description.procedural ? outputs[value.property] : textures[value.texture];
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
        const std::string path = SceneFilePath(descriptionFolder, description.file);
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

namespace
{
bool ParseAssetBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName(line.keyword, line.rest, reason))
        return false;
    SceneBasicAssetsDescription& assets = context.assets.Part<SceneBasicAssetsDescription>();
    if (line.keyword == "texture")
        assets.textures.emplace_back().name = line.rest;
    else if (line.keyword == "material")
        assets.materials.emplace_back().name = line.rest;
    else
        assets.textAssets.emplace_back().name = line.rest;
    context.OpenBlock(line.keyword);
    return true;
}

bool ParseTextureProperty(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneTextureDescription& texture = context.assets.Part<SceneBasicAssetsDescription>().textures.back();
    if (line.keyword == "size")
    {
        if (!ParseDescriptionInts(line.words, 1, 1024, {&texture.width, &texture.height}))
            return reason = "size needs a width and a height from 1 to 1024", false;
        return true;
    }
    int r = 0, g = 0, b = 0, a = 0;
    if (!ParseDescriptionInts(line.words, 0, 255, {&r, &g, &b, &a}))
        return reason = line.keyword + " needs four bytes from 0 to 255", false;
    const ColorRGBA32 color = ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
    if (line.keyword == "color")
        texture.color = color;
    else
    {
        texture.hasChecker = true;
        texture.checker = color;
    }
    return true;
}

// The four numbers of a texture's placement after its names, when there are any.
bool ParsePlacement(std::istringstream& words, SceneMaterialTexture& texture)
{
    std::string remaining;
    std::getline(words, remaining);
    if (Trim(remaining, " \t\r").empty())
        return true;
    std::istringstream placement(remaining);
    return ParseDescriptionFloats(placement, {&texture.scale.x, &texture.scale.y, &texture.offset.x, &texture.offset.y});
}

bool ParseMaterialProperty(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneMaterialDescription& material = context.assets.Part<SceneBasicAssetsDescription>().materials.back();
    const std::string& keyword = line.keyword;
    std::istringstream& words = line.words;
    std::string name, extra;
    if (keyword == "shader")
    {
        if (line.rest.empty())
            return reason = "shader needs a file name", false;
        if (line.rest.compare(0, 9, "standard ") == 0)
        {
            material.standardShader = Trim(line.rest.substr(9), " \t\r");
            if (StandardShaderText(material.standardShader) == nullptr)
            {
                reason = "\"" + material.standardShader + "\" is no standard shader; they are";
                for (int i = 0; i < kStandardShaderCount; ++i)
                    reason += (i == 0 ? " " : ", ") + DeclaredShaderName(kStandardShaderTexts[i]);
                return false;
            }
        }
        else
            material.shaderFile = line.rest;
    }
    else if (keyword == "keyword")
    {
        if (!(words >> name) || (words >> extra))
            return reason = "keyword needs one name", false;
        material.keywords.push_back(name);
    }
    else if (keyword == "procedural")
    {
        if (material.procedural)
            return reason = "a material has one procedural line", false;
        material.procedural = true;
        material.proceduralPackage = line.rest;
    }
    else if (keyword == "output")
    {
        SceneMaterialTexture output;
        if (material.proceduralPackage.empty())
            return reason = "output follows a procedural line naming a package description", false;
        if (!(words >> output.property >> output.texture))
            return reason = "output needs a property name and an output of the package", false;
        if (!ParsePlacement(words, output))
            return reason = "an output's placement is four finite numbers: scale x, scale y, offset x, offset y", false;
        material.outputs.push_back(output);
    }
    else if (keyword == "float")
    {
        float value = 0;
        if (!(words >> name) || !ParseDescriptionFloats(words, {&value}))
            return reason = "float needs a property name and a finite number", false;
        material.floats.emplace_back(name, value);
    }
    else if (keyword == "color")
    {
        ColorRGBAf color;
        if (!(words >> name) || !ParseDescriptionFloats(words, {&color.r, &color.g, &color.b, &color.a}))
            return reason = "color needs a property name and four finite numbers", false;
        material.colors.emplace_back(name, color);
    }
    else if (keyword == "texture")
    {
        SceneMaterialTexture texture;
        if (!(words >> texture.property >> texture.texture))
            return reason = "texture needs a property name and a texture name", false;
        if (!context.HasName("texture", texture.texture))
            return reason = "the texture \"" + texture.texture + "\" is not an earlier texture", false;
        if (!ParsePlacement(words, texture))
            return reason = "a texture's placement is four finite numbers: scale x, scale y, offset x, offset y", false;
        material.textures.push_back(texture);
    }
    return true;
}

bool ParseTextAssetProperty(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneTextAssetDescription& textAsset = context.assets.Part<SceneBasicAssetsDescription>().textAssets.back();
    if (line.rest.empty() || !textAsset.file.empty())
        return reason = "a textasset has one file line naming a file", false;
    textAsset.file = line.rest;
    return true;
}

bool FinishBasicAssets(SceneParseContext& context, std::string& error)
{
    const SceneBasicAssetsDescription& assets = context.assets.Part<SceneBasicAssetsDescription>();
    for (const SceneTextAssetDescription& textAsset : assets.textAssets)
        if (textAsset.file.empty())
            return error = "the textasset \"" + textAsset.name + "\" names no file", false;
    for (const SceneMaterialDescription& material : assets.materials)
        if (material.shaderFile.empty() && material.standardShader.empty())
            return error = "the material \"" + material.name + "\" names no shader", false;
    return true;
}

// The assets first, so that renderers can name their materials and textures.
bool WriteBasicAssets(SceneWriteContext& context, std::string& error)
{
    // A level's shaders lie in its shared assets, which the player reads as assets, one shader a file for
    // the whole folder: the shader registry and every level's materials find one and the same shader,
    // read once.
    SerializedFileBuilder* shaderFile = nullptr;
    if (context.target.folder != nullptr && SharedAssetsFileOfLevel(context.file.GetPathName()) != context.file.GetPathName())
        shaderFile = &context.target.folder->AddFile(SharedAssetsFileOfLevel(context.file.GetPathName()));
    if (!AddSceneAssetsToFile(context.assets.Part<SceneBasicAssetsDescription>(), context.target.descriptionFolder, context.file,
                              context.target.assets, error, shaderFile, context.target.shaders))
        return false;
    SceneMaterialIDs& materials = context.assetIDs["material"];
    SceneMaterialIDs& textures = context.assetIDs["texture"];
    for (Object* asset : context.DescriptionAssets())
        if (asset->IsDerivedFrom(ClassID(Material)))
            materials[asset->GetName()] = asset->GetInstanceID();
        else if (asset->IsDerivedFrom(ClassID(Texture)))
            textures[asset->GetName()] = asset->GetInstanceID();
    return true;
}

const SceneAreaRegistration kBasicAssetsArea({"assets",
    {
        {kSceneTopLevel, "texture", "<name>",
         "a texture of the colours its lines give (RGBA32 without mip maps unless its lines say otherwise), or of an image file",
         ParseAssetBlock},
        {"texture", "size", "<width> <height>", "1 to 1024 texels each (default 1 1)", ParseTextureProperty},
        {"texture", "color", "<r> <g> <b> <a>", "the texels' colour, bytes 0 to 255 (default white)", ParseTextureProperty},
        {"texture", "checker", "<r> <g> <b> <a>",
         "the colour of the texels whose x + y is odd; without it every texel has the one colour", ParseTextureProperty},
        {kSceneTopLevel, "material", "<name>",
         "a material saving exactly the values it lists (the shader supplies the others when it is loaded)", ParseAssetBlock},
        {"material", "shader", "<file> | standard <name>",
         "the shader text, a path relative to the description's folder, or a standard shader by its name (Diffuse, Specular, Bumped "
         "Diffuse, Bumped Specular and their Transparent/ and Transparent/Cutout/ forms, VertexLit, Transparent/VertexLit) (required)",
         ParseMaterialProperty},
        {"material", "keyword", "<name>", "a shader keyword the material enables", ParseMaterialProperty},
        {"material", "float", "<property> <value>", "a float property", ParseMaterialProperty},
        {"material", "color", "<property> <r> <g> <b> <a>", "a colour property (gamma space)", ParseMaterialProperty},
        {"material", "texture", "<property> <texture> [<scale x> <scale y> <offset x> <offset y>]",
         "a texture property naming an earlier texture of the description", ParseMaterialProperty},
        {"material", "procedural", "[<package>]",
         "a procedural material. With a package description file (a path relative to the description's folder) the "
         "material mirrors that package's inputs and outputs, each output with the pixels the kit renders of it baked "
         "in (shown until the player generates them, and kept when its kit refuses the package); without one its package "
         "holds bytes of another kit, and each of its textures becomes an output whose pixels are baked from that "
         "texture, raw and readable",
         ParseMaterialProperty},
        {"material", "output", "<property> <output> [<scale x> <scale y> <offset x> <offset y>]",
         "a property showing an output of the material's package (after a procedural line naming one)", ParseMaterialProperty},
        {kSceneTopLevel, "textasset", "<name>", "a text asset holding a file's bytes as they are, zero bytes included", ParseAssetBlock},
        {"textasset", "file", "<path>", "the file, relative to the description's folder (one line, required)", ParseTextAssetProperty},
    },
    {
        {SceneWritePhase::Assets, 100, WriteBasicAssets, nullptr},
    },
    FinishBasicAssets});
}
