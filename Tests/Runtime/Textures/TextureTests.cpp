// The texture base: setters that apply only on change, the user list of texture environments, and
// the process-wide anisotropy mode, global limits and master texture limit, and the registration of
// the texture classes.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
struct FakeTexEnv : TexEnvLink
{
    std::vector<float> biases;
    float u = 0.0F, v = 0.0F;
    void TextureUVScaleChanged(float newU, float newV) override
    {
        u = newU;
        v = newV;
    }
    void TextureMipBiasChanged(float bias) override { biases.push_back(bias); }
};

Texture2D* MakeTexture(TextureScope& scope, int size = 4)
{
    Texture2D* t = scope.Make<Texture2D>();
    t->InitTexture(size, size, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1);
    return t;
}

int ParamsFor(const TextureTestDevice& device, TextureID id)
{
    int n = 0;
    for (const TextureParamsCall& c : device.params)
        n += c.texture == id;
    return n;
}
} // namespace

TEST(Texture, SettersApplyOnlyWhenTheValueChanges)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = MakeTexture(objects);
    FakeTexEnv user;
    t->AddTexEnvUser(&user);
    scope.device().Clear();

    t->SetMipMapBias(0.0F);
    t->SetFilterMode(1);
    t->SetAnisoLevel(1);
    t->SetWrapMode(0);
    EXPECT_TRUE(scope.device().params.empty());
    EXPECT_TRUE(user.biases.empty());

    t->SetMipMapBias(-0.5F);
    ASSERT_EQ(1u, scope.device().params.size());
    EXPECT_EQ(std::vector<float>{-0.5F}, user.biases);
    t->SetWrapMode(1);
    EXPECT_EQ(1, scope.device().params.back().wrap);
    EXPECT_EQ(2u, scope.device().params.size());
    t->RemoveTexEnvUser(&user, user.GetTextureUserIndex());
}

TEST(Texture, RemovingFromTheMiddleMovesTheLastUserIntoItsPlace)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = MakeTexture(objects);
    FakeTexEnv a, b, c;
    t->AddTexEnvUser(&a);
    t->AddTexEnvUser(&b);
    t->AddTexEnvUser(&c);
    EXPECT_EQ(2u, c.GetTextureUserIndex());

    t->RemoveTexEnvUser(&b, 1);
    ASSERT_EQ(2u, t->GetTexEnvUserCount());
    EXPECT_EQ(&c, t->GetTexEnvUser(1));
    EXPECT_EQ(1u, c.GetTextureUserIndex());
    EXPECT_EQ(t, c.GetTextureLink());
    EXPECT_EQ(nullptr, b.GetTextureLink());
    EXPECT_EQ(0u, b.GetTextureUserIndex());

    // The last one moves onto itself and is then cleared.
    t->RemoveTexEnvUser(&c, 1);
    EXPECT_EQ(1u, t->GetTexEnvUserCount());
    EXPECT_EQ(nullptr, c.GetTextureLink());

    // A stale index does not disturb the list.
    LogCapture log;
    t->RemoveTexEnvUser(&c, 0);
    EXPECT_EQ(1u, t->GetTexEnvUserCount());
    EXPECT_EQ(t, a.GetTextureLink());
    EXPECT_EQ(1, log.Count("not in the user list"));
    t->RemoveTexEnvUser(&a, 0);
}

TEST(Texture, CleanupDetachesEveryUser)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = MakeTexture(objects);
    FakeTexEnv a, b;
    t->AddTexEnvUser(&a);
    t->AddTexEnvUser(&b);
    t->SetMipMapBias(1.0F);
    EXPECT_EQ(std::vector<float>{1.0F}, b.biases);

    t->MainThreadCleanup();
    EXPECT_EQ(nullptr, a.GetTextureLink());
    EXPECT_EQ(nullptr, b.GetTextureLink());
    EXPECT_EQ(0u, t->GetTexEnvUserCount());
    EXPECT_EQ(0u, t->GetTextureID());
}

TEST(Texture, UVScaleNoticeReachesUsersInOrder)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = MakeTexture(objects);
    FakeTexEnv a;
    t->AddTexEnvUser(&a);
    t->NotifyUVScaleChanged();
    EXPECT_EQ(1.0F, a.u);
    EXPECT_EQ(1.0F, a.v);
    t->RemoveTexEnvUser(&a, 0);
}

TEST(Texture, AnisoModeAndGlobalLimitsReapplyEveryTexture)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = MakeTexture(objects);
    t->GetSettings().m_Aniso = 2;
    scope.device().Clear();

    Texture::SetAnisoLimit(Texture::kAnisoPerTexture); // the start-up mode: nothing happens
    EXPECT_TRUE(scope.device().params.empty());

    Texture::SetAnisoLimit(Texture::kAnisoForceEnable);
    ASSERT_EQ(1, ParamsFor(scope.device(), t->GetTextureID()));
    EXPECT_EQ(9, scope.device().params.back().aniso);
    int minimum = 0, maximum = 0;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(9, minimum);
    EXPECT_EQ(16, maximum);

    Texture::SetGlobalAnisoLimits(4, 8);
    EXPECT_EQ(4, scope.device().params.back().aniso);
    scope.device().Clear();
    Texture::SetGlobalAnisoLimits(-1, -1); // back to 9 and 16 although the mode stays
    EXPECT_EQ(1, ParamsFor(scope.device(), t->GetTextureID()));
    EXPECT_EQ(9, scope.device().params.back().aniso);
    scope.device().Clear();
    Texture::SetGlobalAnisoLimits(9, 16);
    EXPECT_TRUE(scope.device().params.empty());

    Texture::SetAnisoLimit(Texture::kAnisoDisable);
    EXPECT_EQ(1, scope.device().params.back().aniso);
    Texture::SetAnisoLimit(Texture::kAnisoPerTexture);
    EXPECT_EQ(2, scope.device().params.back().aniso);
}

TEST(Texture, MasterTextureLimitWithoutReloadOnlyStores)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = MakeTexture(objects, 8);
    t->UpdateImageData();
    scope.device().Clear();

    Texture::SetMasterTextureLimit(2, false);
    EXPECT_EQ(2, Texture::GetMasterTextureLimit());
    EXPECT_TRUE(scope.device().uploads.empty());
    EXPECT_TRUE(t->IsUploaded());

    Texture::SetMasterTextureLimit(1, true);
    ASSERT_EQ(1u, scope.device().uploads.size());
    EXPECT_EQ(1, scope.device().uploads[0].skipMipLevels);
    EXPECT_EQ(std::vector<TextureID>{t->GetTextureID()}, scope.device().deleted);
    Texture::SetMasterTextureLimit(0, false);
}

TEST(Texture, ReloadAllUnloadsAndUploadsInInstanceIDOrder)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* a = MakeTexture(objects);
    Texture2D* b = MakeTexture(objects);
    a->UpdateImageData();
    b->UpdateImageData();
    scope.device().Clear();

    Texture::ReloadAll(true, false, true);
    EXPECT_EQ(2u, scope.device().deleted.size());
    EXPECT_FALSE(a->IsUploaded());
    Texture::ReloadAll(false, true, false);
    ASSERT_EQ(2u, scope.device().uploads.size());
    // Run-time IDs count down, so the later texture comes first.
    EXPECT_EQ(b->GetTextureID(), scope.device().uploads[0].texture);
    EXPECT_EQ(a->GetTextureID(), scope.device().uploads[1].texture);
}

TEST(Texture, RegisteredClassesHaveTheirFactoriesAndBases)
{
    // A class registered from the class table alone would name and classify correctly but produce null;
    // the texture classes are produced by class ID (Texture, being abstract, never).
    const struct { int classID; const char* name; int baseClassID; bool isAbstract; } cases[] = {
        {ClassID(Texture), "Texture", ClassID(NamedObject), true},
        {ClassID(Texture2D), "Texture2D", ClassID(Texture), false},
        {ClassID(Cubemap), "Cubemap", ClassID(Texture2D), false},
    };
    DeviceScope scope;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsClassImplemented(c.classID));
        Object::RTTI* rtti = Object::ClassIDToRTTI(c.classID);
        ASSERT_NE(rtti, nullptr);
        EXPECT_EQ(rtti->className, c.name);
        ASSERT_NE(rtti->base, nullptr);
        EXPECT_EQ(rtti->base->classID, c.baseClassID);
        EXPECT_EQ(rtti->isAbstract, c.isAbstract);

        Object* produced = Object::Produce(c.classID, 0, kMemBaseObject, kObjectCreateDefault);
        if (c.isAbstract)
        {
            EXPECT_EQ(produced, nullptr);
            continue;
        }
        ASSERT_NE(produced, nullptr);
        EXPECT_EQ(produced->GetClassID(), c.classID);
        EXPECT_NE(dynamic_cast<Texture2D*>(produced), nullptr);
        EXPECT_EQ(dynamic_cast<Cubemap*>(produced) != nullptr, c.classID == ClassID(Cubemap));
        DestroySingleObject(produced);
    }
}
