// Interactive cloths written from scene descriptions and read back by the player's reader: their tearing,
// pressure and accelerations, their attachments with the flags each was given, and the lines that cannot
// be written refused with their line.

#include <gtest/gtest.h>

#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Physics/ClothDescription.h"

// A flag hanging from three poles, each attachment with other flags, refined by set lines, and a balloon
// with only its defaults: the reader gives back every value the lines set and the defaults where they set
// none.
TEST(ClothWriting, WrittenClothsReadBackWithTheirTearingPressureAccelerationsAndAttachments)
{
    TestFolder folder("cloth-writing");
    const std::string text = "gameobject Left\n  boxcollider\n"
                             "gameobject Middle\n  position 1 0 0\n  spherecollider\n  rigidbody\n"
                             "gameobject Right\n  position 2 0 0\n  boxcollider\n"
                             "gameobject Flag\n  meshfilter plane\n"
                             "  interactivecloth attach Left tearable attach Middle twoway tearable attach Right twoway density 2 "
                             "tearfactor 1.5 attachmenttearfactor 2.25 pressure 0.75 acceleration 1 -2 3.5 randomacceleration 0.5 0 0.25\n"
                             "  set m_CollisionResponse 0.5\n  set m_UseGravity 0\n"
                             "gameobject Balloon\n  meshfilter sphere\n  interactivecloth\n";
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteLevel({.text = text, .dataFolder = folder.Path("Data"), .descriptionFolder = folder.Folder(), .written = &written}, error))
        << error;
    ReadBackLevel back(folder.Path("Data"), written);
    Nerin::InteractiveCloth* flag = back.Find<Nerin::InteractiveCloth>("Flag");
    Nerin::InteractiveCloth* balloon = back.Find<Nerin::InteractiveCloth>("Balloon");
    ASSERT_TRUE(flag != nullptr && balloon != nullptr);
    EXPECT_FLOAT_EQ(flag->GetDensity(), 2.0F);
    EXPECT_FLOAT_EQ(flag->GetTearFactor(), 1.5F);
    EXPECT_FLOAT_EQ(flag->GetAttachmentTearFactor(), 2.25F);
    EXPECT_FLOAT_EQ(flag->GetPressure(), 0.75F);
    EXPECT_EQ(flag->GetExternalAcceleration(), Vector3f(1.0F, -2.0F, 3.5F));
    EXPECT_EQ(flag->GetRandomAcceleration(), Vector3f(0.5F, 0.0F, 0.25F));
    // The set lines below the cloth's line reach its other stored fields.
    EXPECT_FLOAT_EQ(flag->GetCollisionResponse(), 0.5F);
    EXPECT_FALSE(flag->GetUseGravity());
    const struct
    {
        const char* holder;
        bool tearable;
        bool twoWay;
    } attachments[] = {{"Left", true, false}, {"Middle", true, true}, {"Right", false, true}};
    ASSERT_EQ(flag->m_AttachedColliders.size(), std::size(attachments));
    for (size_t i = 0; i < std::size(attachments); ++i)
    {
        const Nerin::ClothAttachment& attachment = flag->m_AttachedColliders[i];
        EXPECT_EQ(ReadBackLevel::NameOf(attachment.m_Collider.GetInstanceID()), attachments[i].holder);
        EXPECT_EQ(attachment.m_Tearable, attachments[i].tearable) << attachments[i].holder;
        EXPECT_EQ(attachment.m_TwoWayInteraction, attachments[i].twoWay) << attachments[i].holder;
    }
    EXPECT_FLOAT_EQ(balloon->GetTearFactor(), 0.0F);
    EXPECT_FLOAT_EQ(balloon->GetAttachmentTearFactor(), 0.5F);
    EXPECT_FLOAT_EQ(balloon->GetPressure(), 0.0F);
    EXPECT_EQ(balloon->GetExternalAcceleration(), Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_EQ(balloon->GetRandomAcceleration(), Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_TRUE(balloon->m_AttachedColliders.empty());
    EXPECT_TRUE(balloon->GetUseGravity());
}

TEST(ClothWriting, ClothSettingsThatCannotBeWrittenAreRefusedWithTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject G\n  interactivecloth pressure -1\n", "line 2: the cloth setting pressure needs a number of 0 or more"},
        {"gameobject G\n  interactivecloth tearfactor -0.5\n", "line 2: the cloth setting tearfactor needs a number of 0 or more"},
        {"gameobject G\n  interactivecloth attachmenttearfactor -2\n", "line 2: the cloth setting attachmenttearfactor needs a number of 0 or more"},
        {"gameobject G\n  interactivecloth tearfactor\n", "line 2: the cloth setting tearfactor needs one finite number"},
        {"gameobject G\n  interactivecloth acceleration 1 2\n", "line 2: the cloth setting acceleration needs three finite numbers (x y z)"},
        {"gameobject G\n  interactivecloth randomacceleration 1 x 3\n",
         "line 2: the cloth setting randomacceleration needs three finite numbers (x y z)"},
        {"gameobject G\n  interactivecloth attach Pole tearing\n", "line 2: unknown cloth setting \"tearing\""},
        {"gameobject G\n  interactivecloth twoway\n", "line 2: unknown cloth setting \"twoway\""},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}
