#include "Tests/Runtime/Procedural/ProceduralKitFixture.h"

#include <cstring>
#include <new>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Procedural/ProceduralLinker.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Tests/Runtime/Procedural/ProceduralTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace proctest
{
namespace
{
pkit::Param Constant(float value)
{
    pkit::Param param;
    param.value = value;
    return param;
}

pkit::Param Bound(uint16_t input, uint16_t component = 0)
{
    pkit::Param param;
    param.input = input;
    param.component = component;
    return param;
}

pkit::InputDef Input(uint32_t uid, uint32_t type, const std::string& name, std::vector<float> values)
{
    pkit::InputDef input;
    input.uid = uid;
    input.type = type;
    input.identifier = name;
    for (size_t i = 0; i < values.size() && i < 4; ++i)
    {
        if (pkit::IsIntegerInput(type))
            input.value[i] = uint32_t(int32_t(values[i]));
        else
            std::memcpy(&input.value[i], &values[i], 4);
    }
    return input;
}

pkit::Node Node(uint8_t op, std::vector<uint32_t> sources, std::vector<pkit::Param> params)
{
    pkit::Node node;
    node.op = op;
    node.sources = std::move(sources);
    node.params = std::move(params);
    return node;
}

pkit::OutputDef Output(uint32_t uid, uint32_t node, uint32_t usage, const std::string& name)
{
    pkit::OutputDef output;
    output.uid = uid;
    output.node = node;
    output.usage = usage;
    output.identifier = name;
    return output;
}
} // namespace

pkit::Package UniformPackage(uint32_t inputUID, uint32_t outputUID, const float (&colour)[4], int log2Size)
{
    pkit::Package package;
    package.graph.width = Constant(float(log2Size));
    package.graph.height = Constant(float(log2Size));
    package.inputs.push_back(Input(inputUID, kPkitInputFloat4, "colour", {colour[0], colour[1], colour[2], colour[3]}));
    package.graph.nodes.push_back(Node(kPackageOpUniform, {}, {Bound(0, 0), Bound(0, 1), Bound(0, 2), Bound(0, 3)}));
    package.outputs.push_back(Output(outputUID, 0, 1, "flat"));
    return package;
}

pkit::Package GroundPackage(int log2Size)
{
    pkit::Package package;
    package.graph.width = Bound(0, 0);
    package.graph.height = Bound(0, 1);
    package.graph.seed = Bound(1);
    package.inputs.push_back(Input(1, kPkitInputInteger2, "$outputsize", {float(log2Size), float(log2Size)}));
    package.inputs.push_back(Input(2, kPkitInputInteger, "$randomseed", {0}));
    package.inputs.push_back(Input(3, kPkitInputFloat, "bumpiness", {4}));
    package.graph.nodes.push_back(Node(kPackageOpNoise, {}, {Constant(17), Constant(4), Constant(4)}));
    package.graph.nodes.push_back(Node(kPackageOpLevels, {0}, {Constant(0.2F), Constant(0.8F), Constant(1), Constant(0), Constant(1)}));
    package.graph.nodes.push_back(Node(kPackageOpNormal, {1}, {Bound(2)}));
    package.outputs.push_back(Output(10, 1, 1, "height"));
    package.outputs.push_back(Output(11, 2, 2, "normal"));
    return package;
}

ProceduralMaterial* MakeKitMaterial(TextureScope& objects, const pkit::Package& package, const MaterialOptions& options)
{
    SubstanceArchive* archive = objects.Make<SubstanceArchive>();
    archive->SetName((options.name + " package").c_str());
    const std::vector<uint8_t> bytes = options.bytes.empty() ? pkit::WritePackage(package) : options.bytes;
    archive->GetPackageData().assign(bytes.data(), bytes.data() + bytes.size());

    ProceduralMaterial* material = MakeForLoading<ProceduralMaterial>(objects);
    material->SetName(options.name.c_str());
    material->SetSubstanceFlags(options.flags | (options.raw ? uint32_t(ProceduralMaterial::Flag_Readable) : 0u));
    material->SetLoadingBehavior(options.loadingBehavior);
    material->SetSubstancePackage(archive);
    material->SetPrototypeName(options.name);
    std::set<uint32_t> outputs;
    for (const pkit::OutputDef& output : package.outputs)
        outputs.insert(output.uid);
    for (size_t i = 0; i < package.inputs.size(); ++i)
    {
        SubstanceInput input = MakeSubstanceInputOfPackage(package.inputs[i], uint32_t(i));
        input.alteredTexturesUID = outputs;
        material->GetSubstanceInputs().push_back(input);
    }
    int log2Width = 0, log2Height = 0;
    for (const pkit::OutputDef& source : package.outputs)
    {
        ProceduralTexture* texture = MakeForLoading<ProceduralTexture>(objects);
        texture->SetName(source.identifier.c_str());
        texture->SetFormat(options.raw ? 1 : 0);
        texture->SetSubstanceTextureUID64((uint64_t(source.uid) << 32) | source.uid);
        texture->SetType(int(source.usage));
        texture->SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(material->GetInstanceID()));
        texture->AwakeFromLoad(kDidLoadFromDisk);
        material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(texture->GetInstanceID()));
    }
    if (package.graph.width.input == kPackageConstant)
    {
        log2Width = int(package.graph.width.value);
        log2Height = int(package.graph.height.value);
        material->SetSize(log2Width, log2Height);
    }
    material->AwakeDependencies(false);
    return material;
}

ProceduralTexture* OutputNamed(ProceduralMaterial& material, const std::string& name)
{
    for (ProceduralTexture* texture : material.GetResolvedTextures())
        if (texture != nullptr && name == texture->GetName())
            return texture;
    return nullptr;
}

SubstanceData* MakeTestLink(PkitContext* context)
{
    static const std::vector<uint8_t> linked = [] {
        const float white[4] = {1, 1, 1, 1};
        const std::vector<uint8_t> package = pkit::WritePackage(UniformPackage(1, 10, white, 0));
        PkitLinkerContext* linkerContext = nullptr;
        PkitLinkerHandle* linker = nullptr;
        pkitLinkerContextInit(&linkerContext, kPkitLinkerApiVersion, kPkitEngineId);
        pkitLinkerHandleInit(&linker, linkerContext);
        pkitLinkerHandlePushAssemblyMemory(linker, package.data(), package.size());
        pkitLinkerHandleSelectOutputs(linker, kPkitSelectOutput, 10);
        const void* data = nullptr;
        size_t size = 0;
        pkitLinkerHandleLink(linker, &data, &size);
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        pkitLinkerHandleRelease(linker);
        pkitLinkerContextRelease(linkerContext);
        return bytes;
    }();
    void* block = NERIN_MALLOC_ALIGNED(kMemSubstance, sizeof(SubstanceData), 32);
    SubstanceData* data = new (block) SubstanceData();
    PkitHandle* handle = nullptr;
    pkitHandleInit(&handle, context, linked.data(), linked.size(), nullptr);
    data->handle = handle;
    data->ownsLinkedData = false;
    data->refCount = 1;
    return data;
}
} // namespace proctest
