// Procedural materials and textures, compute shaders and buffers and web-camera textures, from C#.

#include <gtest/gtest.h>

#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class ProceduralBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
    }
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Ids.push_back(object->GetInstanceID());
        return object;
    }
    static SubstanceInput Input(const char* name, int type, int kitType)
    {
        SubstanceInput input;
        input.name = name;
        input.label = std::string(name) + " label";
        input.type = type;
        input.internalType = kitType;
        return input;
    }
    // "Diffuse" of a material with four inputs: a clamped float, a colour, an enumeration and an image.
    ProceduralMaterial* MakeMaterial(ProceduralTexture*& output)
    {
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetName("Wall");
        output = Make<ProceduralTexture>();
        output->SetName("Diffuse");
        output->SetType(1);
        material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(output->GetInstanceID()));
        material->SetSubstancePackage(Make<SubstanceArchive>());
        std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
        inputs.push_back(Input("$outputsize", 0, 8));
        SubstanceInput rough = Input("Rough", 0, 0);
        rough.group = "Surface";
        rough.minimum = 0;
        rough.maximum = 1;
        rough.step = 0.25F;
        rough.flags |= SubstanceInput::InputFlag_Clamp;
        rough.value.scalar[0] = 0.5F;
        inputs.push_back(rough);
        inputs.push_back(Input("Tint", 4, 3));
        SubstanceInput pattern = Input("Pattern", 7, 4);
        pattern.enumValues = {{0, "Bricks"}, {3, "Tiles"}};
        pattern.value.scalar[0] = 3;
        inputs.push_back(pattern);
        inputs.push_back(Input("Mask", 8, 5));
        material->EnableFlag(ProceduralMaterial::Flag_Animated);
        material->SetSubstanceFlags(material->GetSubstanceFlags() & ~uint32_t(ProceduralMaterial::Flag_Broken));
        material->AwakeDependencies(false);
        EXPECT_FALSE(material->IsFlagEnabled(ProceduralMaterial::Flag_Broken));
        return material;
    }

    std::vector<int> m_Ids;
};
}

TEST_F(ProceduralBindings, MaterialInputsDescriptionsPresetsAndOutputs)
{
    ProceduralTexture* output = nullptr;
    ProceduralMaterial* material = MakeMaterial(output);
    Texture2D* image = Make<Texture2D>();
    Texture2D* gone = CreateObjectFromCode<Texture2D>();
    MonoObject* goneWrapper = ObjectToScriptingObjectImpl(gone);
    DestroySingleObject(gone);
    LogCapture log;
    const std::string reported = CallScriptString("ProceduralScripts", "MaterialCalls",
                                                  {ObjectToScriptingObjectImpl(material), ObjectToScriptingObjectImpl(image), goneWrapper});
    ExpectChecks(reported, {
                               {"descriptions", "5"},
                               {"rough", "Rough|Rough label|Surface|Boolean|True|0|1|0.25|0"},
                               {"pattern", "Enum|Bricks,Tiles"},
                               {"has Rough", "True"},
                               {"has rough", "False"},
                               {"float clamped", "1"},
                               {"boolean", "True"},
                               {"vector", "(0.25, 0.5, 0.75, 1)"},
                               {"color", "(1, 0, 0.5, 0.25)"},
                               {"enum", "0"},
                               {"enum out of range", "0"},
                               {"unknown float", "0"},
                               {"unknown enum", "-1"},
                               {"unknown texture", "null"},
                               {"texture", "True"},
                               {"destroyed texture clears", "null"},
                               {"cached", "True"},
                               {"cache cleared", "False"},
                               {"cacheSize", "None"},
                               {"animationUpdateRate", "100"},
                               {"rebuild immediately", "False"},
                               {"isProcessing", "False"},
                               {"isSupported", "True"},
                               {"processor usage", "One"},
                               {"load time generated while animated", "True"},
                               {"loadingBehavior", "DoNothing"},
                               {"isReadable", "True"},
                               {"preset restores", "1"},
                               {"generated", "1 ProceduralTexture Diffuse"},
                               {"generated by name", "True"},
                               {"generated missing", "null"},
                               {"output type", "Diffuse"},
                               {"owner", "True"},
                               {"has been generated", "False"},
                               // One element per row for a width of 0; compressed outputs are not read.
                               {"pixels 0 x 3", "3 items"},
                               {"pixels 4 x 2", "8 items"},
                           });
    EXPECT_EQ(2, log.Count("Substance Wall should be set to RAW in order to use GetPixels32 on its texture outputs."));
    EXPECT_EQ(0, material->GetSubstanceInputs()[4].value.texture.GetInstanceID());
}

TEST_F(ProceduralBindings, DestroyedObjectsRaise)
{
    ProceduralTexture* output = nullptr;
    ProceduralMaterial* material = MakeMaterial(output);
    MonoObject* materialWrapper = ObjectToScriptingObjectImpl(material);
    MonoObject* textureWrapper = ObjectToScriptingObjectImpl(output);
    DestroySingleObject(material);
    DestroySingleObject(output);
    ExpectChecks(CallScriptString("ProceduralScripts", "DestroyedCalls", {materialWrapper, textureWrapper}),
                 {
                     {"float", "NullReferenceException: "},
                     {"preset", "NullReferenceException: "},
                     {"pixels", "NullReferenceException: "},
                 });
}

TEST_F(ProceduralBindings, ComputeBuffersAndShaderArguments)
{
    ComputeShader* shader = Make<ComputeShader>();
    ExpectChecks(CallScriptString("ProceduralScripts", "ComputeCalls", {ObjectToScriptingObjectImpl(shader)}),
                 {
                     {"count", "4"},
                     {"stride", "16"},
                     {"FindKernel missing", "-1"},
                     {"SetBuffer null", "NullReferenceException: "},
                     {"SetTexture null", "NullReferenceException: "},
                     {"SetFloats null", "done"},
                     {"CopyCount nulls", "done"},
                     {"count after release", "NullReferenceException: "},
                     {"SetData after release", "NullReferenceException: "},
                     {"release twice", "done"},
                 });
}

TEST_F(ProceduralBindings, WebCamTexturesFindNoCameraAndNeverRun)
{
    LogCapture log;
    ExpectChecks(CallScriptString("ProceduralScripts", "WebCamCalls"),
                 {
                     {"devices", "0"},
                     {"deviceName", "no camera available."},
                     {"requested", "640x480@30"},
                     {"isPlaying", "False"},
                     {"didUpdateThisFrame", "False"},
                     {"rotation", "0"},
                     {"mirrored", "False"},
                     {"GetPixel", "(0, 0, 0, 0)"},
                     {"GetPixels empty", "0 items"},
                     {"GetPixels", "4 (0, 0, 0, 0)"},
                     {"GetPixels32 wrong length", "null"},
                     // A texture with no camera keeps the video textures' initial 16 x 16 picture.
                     {"GetPixels32 null", "256 items"},
                     {"deviceName set", "front"},
                 });
    EXPECT_EQ(2, log.Count("Cannot get pixels when webcam is not running"));
    EXPECT_EQ(1, log.Count("Input color array length needs to match width * height, but 3 != 16 * 16"));
}
