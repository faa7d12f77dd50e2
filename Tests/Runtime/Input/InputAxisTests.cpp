// Input axes: the per-frame step at a fixed time step (key smoothing with snap and gravity, the joystick
// dead zone and clamps, mouse scaling, inversion), descriptive names, and the stored layout (keys as
// names, version 3, meta flags) against bytes from input_manager_bytes.py.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
const float kStep = 0.1F;

class InputAxisTest : public InputManagerFixture
{
};

const TypeTree* FindNode(const TypeTree& tree, const std::string& name)
{
    if (tree.m_Name == name.c_str())
        return &tree;
    for (const TypeTree& child : tree.m_Children)
        if (const TypeTree* found = FindNode(child, name))
            return found;
    return nullptr;
}

bool ReadStored(Object& object, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    const size_t read = cache.GetPosition();
    cache.End();
    return !cache.IsOutOfBounds() && read == bytes.size();
}
}

TEST_F(InputAxisTest, KeyAxisStepsAtAFixedTimeStep)
{
    // a = positive key 100, b = negative key 97; values after one step of 0.1 s from `start`.
    struct Case
    {
        const char* what;
        float start;
        bool positive, negative, snap;
        float gravity, sensitivity;
        float value, raw;
    } cases[] = {
        {"positive from rest", 0.0F, true, false, true, 3.0F, 3.0F, 0.3F, 1.0F},
        {"positive clamps at 1", 0.9F, true, false, true, 3.0F, 3.0F, 1.0F, 1.0F},
        {"snap jumps to 0 first", -0.6F, true, false, true, 3.0F, 3.0F, 0.0F, 1.0F},
        {"without snap both speeds count", -0.6F, true, false, false, 3.0F, 3.0F, 0.0F, 1.0F},
        {"without snap short of 0", -0.9F, true, false, false, 1.0F, 1.0F, -0.7F, 1.0F},
        {"negative snaps from above", 0.6F, false, true, true, 3.0F, 3.0F, 0.0F, -1.0F},
        {"negative clamps at -1", -0.95F, false, true, false, 3.0F, 3.0F, -1.0F, -1.0F},
        {"both keys keep the value", 0.4F, true, true, true, 3.0F, 3.0F, 0.4F, 0.0F},
        {"gravity pulls back", 0.5F, false, false, true, 3.0F, 3.0F, 0.2F, 0.0F},
        {"gravity stops at 0", 0.1F, false, false, true, 3.0F, 3.0F, 0.0F, 0.0F},
        {"gravity 0 keeps the value", 0.5F, false, false, true, 0.0F, 3.0F, 0.5F, 0.0F},
        {"a button reaches 1 in a frame", 0.0F, true, false, false, 1000.0F, 1000.0F, 1.0F, 1.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Input().ResetInputAxes();
        if (c.positive)
            Input().SetKeyState(100, true);
        if (c.negative)
            Input().SetKeyState(97, true);
        InputAxis axis("Test");
        axis.MakeAnalogKey(100, 97, 0, 0);
        axis.snap = c.snap;
        axis.gravity = c.gravity;
        axis.sensitivity = c.sensitivity;
        axis.SetValue(c.start, 0.0F);
        axis.Update(kStep);
        EXPECT_NEAR(c.value, axis.GetValue(), 1e-5F);
        EXPECT_NEAR(c.raw, axis.GetValueRaw(), 1e-6F);
    }
}

TEST_F(InputAxisTest, SnappedValueMovesTowardTheNewSideFromTheNextFrameOn)
{
    InputAxis axis("Horizontal");
    axis.MakeAnalogKey(275, 276, 0, 0);
    axis.SetValue(0.6F, 1.0F);
    Input().SetKeyState(276, true);
    axis.Update(kStep);
    EXPECT_FLOAT_EQ(0.0F, axis.GetValue());
    axis.Update(kStep);
    EXPECT_NEAR(-0.3F, axis.GetValue(), 1e-6F);
}

TEST_F(InputAxisTest, JoystickAxisDeadZoneStretchAndClamps)
{
    struct Case
    {
        float position, sensitivity, dead;
        bool invert;
        float value;
    } cases[] = {
        {0.19F, 1.0F, 0.19F, false, 0.0F},   {0.1F, 1.0F, 0.19F, false, 0.0F},   {0.595F, 1.0F, 0.19F, false, 0.5F},
        {-0.595F, 1.0F, 0.19F, false, -0.5F}, {1.5F, 1.0F, 0.19F, false, 1.0F},   {-1.5F, 1.0F, 0.19F, false, -1.0F},
        {0.6F, 2.0F, 0.19F, false, 1.0F},    {0.595F, 1.0F, 0.19F, true, -0.5F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << " x" << c.sensitivity << (c.invert ? " inverted" : ""));
        Input().SetJoystickPosition(2, 4, c.position);
        InputAxis axis("Stick");
        axis.MakeJoystick(4);
        axis.joyNum = 2;
        axis.sensitivity = c.sensitivity;
        axis.dead = c.dead;
        axis.invert = c.invert;
        // Two frames: the stored inversion is undone before each step.
        axis.Update(kStep);
        axis.Update(kStep);
        EXPECT_NEAR(c.value, axis.GetValue(), 1e-5F);
        EXPECT_FLOAT_EQ(axis.GetValue(), axis.GetValueRaw()) << "a joystick's raw value is its processed one";
    }
}

TEST_F(InputAxisTest, MouseAxisScalesTheDeltaWithoutClampingAndInverts)
{
    Input().SetMouseDelta(Vector3f(20.0F, -4.0F, 3.0F));
    const struct
    {
        int mouseAxis;
        bool invert;
        float value;
    } cases[] = {{0, false, 2.0F}, {1, false, -0.4F}, {2, false, 0.3F}, {7, false, 0.3F}, {0, true, -2.0F}};
    for (const auto& c : cases)
    {
        InputAxis axis("Mouse");
        axis.MakeMouse(c.mouseAxis);
        axis.invert = c.invert;
        axis.Update(kStep);
        EXPECT_NEAR(c.value, axis.GetValue(), 1e-6F) << c.mouseAxis;
    }
}

TEST(InputAxis, DescriptiveNamesOfBothSides)
{
    struct Case
    {
        const char* descriptive;
        const char* descriptiveNegative;
        int negativeKey;
        const char* positiveSide;
        const char* negativeSide;
    } cases[] = {
        {"", "", 276, "Horizontal (+)", "Horizontal (-)"},
        {"", "", 0, "Horizontal", "Horizontal (-)"},
        {"Right", "", 276, "Right (+)", "Right (-)"},
        {"Right", "Left", 276, "Right", "Left"},
        {"", "Left", 276, "Horizontal (+)", "Left"},
    };
    for (const Case& c : cases)
    {
        InputAxis axis("Horizontal");
        axis.descriptiveName = c.descriptive;
        axis.descriptiveNegativeName = c.descriptiveNegative;
        axis.negativeButton = c.negativeKey;
        EXPECT_EQ(c.positiveSide, axis.GetDescriptiveName(false));
        EXPECT_EQ(c.negativeSide, axis.GetDescriptiveName(true));
    }
}

TEST_F(InputAxisTest, DefaultAxesAreStoredAsTheHandWrittenBytes)
{
    SerializationByteArray written;
    WriteObjectToVector(Input(), written);
    const std::vector<uint8_t> expected = InputScriptBytes("defaults");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, std::vector<uint8_t>(written.begin(), written.end()));
}

TEST_F(InputAxisTest, StoredAxesReadWithKeysByNameAndUnknownNamesAsNoKey)
{
    ASSERT_TRUE(ReadStored(Input(), InputScriptBytes("custom")));
    ASSERT_EQ(2u, Input().GetAxes().size());
    const InputAxis& steer = Input().GetAxes()[0];
    EXPECT_EQ("Steer", steer.m_Name);
    EXPECT_EQ("Right", steer.descriptiveName);
    EXPECT_EQ("Left", steer.descriptiveNegativeName);
    EXPECT_EQ(260, steer.negativeButton);
    EXPECT_EQ(330 + 2 * 20 + 7, steer.positiveButton);
    EXPECT_EQ(0, steer.altNegativeButton);
    EXPECT_EQ(163, steer.altPositiveButton);
    EXPECT_FLOAT_EQ(2.5F, steer.gravity);
    EXPECT_FLOAT_EQ(0.25F, steer.dead);
    EXPECT_FLOAT_EQ(4.0F, steer.sensitivity);
    EXPECT_TRUE(steer.snap);
    EXPECT_FALSE(steer.invert);
    const InputAxis& throttle = Input().GetAxes()[1];
    EXPECT_EQ(InputAxis::kJoystickAxis, throttle.type);
    EXPECT_EQ(5, throttle.axis);
    EXPECT_EQ(11, throttle.joyNum);
    EXPECT_TRUE(throttle.invert);
    EXPECT_EQ(0, throttle.positiveButton);
}

TEST_F(InputAxisTest, TheLayoutCarriesVersionThreeAndItsMetaFlags)
{
    TypeTree tree;
    GenerateTypeTree(Input(), tree, kNoTransferInstructionFlags);
    EXPECT_EQ(std::string("InputManager"), tree.m_Type.c_str());
    const TypeTree* axes = FindNode(tree, "m_Axes");
    ASSERT_NE(nullptr, axes);
    EXPECT_EQ(std::string("vector"), axes->m_Type.c_str());
    EXPECT_EQ(2048u, axes->m_MetaFlag & 2048u);
    const TypeTree* data = FindNode(*axes, "data");
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(std::string("InputAxis"), data->m_Type.c_str());
    EXPECT_EQ(3, data->m_Version);
    EXPECT_EQ(15u, data->m_Children.size());

    // An axis on its own, where no parent's flags are inherited.
    InputAxis axis("Test");
    TypeTree axisTree;
    ProxyTransfer proxy(axisTree, kNoTransferInstructionFlags, &axis, int(sizeof(axis)));
    proxy.Transfer(axis, "Base");
    const struct
    {
        const char* name;
        const char* type;
        bool flagged;
    } fields[] = {
        {"m_Name", "string", false},        {"descriptiveName", "string", false}, {"descriptiveNegativeName", "string", false},
        {"negativeButton", "string", true}, {"positiveButton", "string", true},   {"altNegativeButton", "string", false},
        {"altPositiveButton", "string", false}, {"gravity", "float", false},      {"dead", "float", false},
        {"sensitivity", "float", true},     {"snap", "bool", false},              {"invert", "bool", false},
        {"type", "SInt32", true},           {"axis", "SInt32", false},            {"joyNum", "SInt32", false},
    };
    const TypeTree* root = FindNode(axisTree, "Base");
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(15u, root->m_Children.size());
    int index = 0;
    for (const TypeTree& node : root->m_Children)
    {
        const auto& field = fields[index++];
        EXPECT_EQ(std::string(field.name), node.m_Name.c_str());
        EXPECT_EQ(std::string(field.type), node.m_Type.c_str()) << field.name;
        EXPECT_EQ(field.flagged, (node.m_MetaFlag & 2048u) != 0) << field.name;
    }
}

TEST_F(InputAxisTest, DamagedStoredAxesAreRefusedWithoutACrash)
{
    const std::vector<uint8_t> good = InputScriptBytes("custom");
    ASSERT_GT(good.size(), 40u);
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    EXPECT_FALSE(ReadStored(Input(), cut));
    // A count far beyond what the bytes can hold.
    std::vector<uint8_t> huge = good;
    huge[0] = 0xFF;
    huge[1] = 0xFF;
    huge[2] = 0xFF;
    huge[3] = 0x7F;
    EXPECT_FALSE(ReadStored(Input(), huge));
    // A name length beyond the end.
    std::vector<uint8_t> longName = good;
    longName[4] = 0xF0;
    longName[7] = 0x0F;
    EXPECT_FALSE(ReadStored(Input(), longName));
}
