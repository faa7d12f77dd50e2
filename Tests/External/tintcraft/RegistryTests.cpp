// Property names, tag IDs and the error collector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace Tintcraft;

namespace
{
class Registries : public ::testing::Test
{
protected:
    void SetUp() override { CleanupTintcraft(); gFastPropertyFreeIndex = 0; }
    void TearDown() override { CleanupTintcraft(); gFastPropertyFreeIndex = 0; }
};
}  // namespace

TEST_F(Registries, OrdinaryNamesGetIdsInOrderOfFirstInterning)
{
    FastPropertyName a("_MainTex");
    FastPropertyName builtin(GetBuiltinVectorParamName(5));
    FastPropertyName b("_Color");
    FastPropertyName again("_MainTex");
    FastPropertyName lower("_maintex");
    FastPropertyName empty("");
    EXPECT_EQ(0, a.index);
    EXPECT_EQ(1, b.index);
    EXPECT_EQ(0, again.index);
    EXPECT_EQ(2, lower.index);  // letter case matters
    EXPECT_EQ(3, empty.index);  // the empty text is an ordinary name
    EXPECT_EQ(4, gFastPropertyFreeIndex);
    EXPECT_STREQ("_Color", b.GetName());
    EXPECT_STREQ("", empty.GetName());
}

TEST_F(Registries, BuiltinNamesCarryTheirKindAndIndex)
{
    FastPropertyName vec(GetBuiltinVectorParamName(5));
    EXPECT_EQ(0x40000000 | 5, vec.index);
    EXPECT_TRUE(vec.IsBuiltinVector());
    EXPECT_STREQ(GetBuiltinVectorParamName(5), vec.GetName());

    FastPropertyName mat(GetBuiltinMatrixParamName(kShaderMatViewProj));
    EXPECT_EQ((int)(0x80000000u | kShaderMatViewProj), mat.index);
    EXPECT_TRUE(mat.IsBuiltinMatrix());
    EXPECT_STREQ(GetBuiltinMatrixParamName(kShaderMatViewProj), mat.GetName());

    FastPropertyName tex(GetBuiltinTexEnvParamName(0));
    EXPECT_EQ((int)0xC0000000u, tex.index);
    EXPECT_TRUE(tex.IsBuiltinTexEnv());
    EXPECT_EQ(0, gFastPropertyFreeIndex);  // built-ins never advance the counter
}

TEST_F(Registries, UnknownIdsReportNoninit)
{
    FastPropertyName none;
    EXPECT_STREQ("<noninit>", none.GetName());
    FastPropertyName never;
    never.index = 1234;
    EXPECT_STREQ("<noninit>", never.GetName());
    never.index = 0x40000000 | 0x3FFFFFFF;  // built-in tag, index past the table
    EXPECT_STREQ("<noninit>", never.GetName());
}

TEST_F(Registries, TagIdsAreHandedOutInOrderAndRestartAfterCleanup)
{
    EXPECT_EQ(0, GetShaderTagID("SHADOWCASTER"));
    EXPECT_EQ(1, GetShaderTagID("ShadowCaster"));
    EXPECT_EQ(0, GetShaderTagID("SHADOWCASTER"));
    EXPECT_EQ("ShadowCaster", GetShaderTagName(1));
    EXPECT_EQ("<unknown tag>", GetShaderTagName(2));
    CleanupTintcraft();
    EXPECT_EQ(0, GetShaderTagID("Other"));
}

TEST(ShaderErrorsTest, EntriesAreUniquePerLineAndMessageAndSorted)
{
    ShaderErrors errors;
    errors.AddShaderError("b", 9, false, false);
    errors.AddShaderError("z", 3, false, false);
    errors.AddShaderError("a", 9, false, false);
    errors.AddShaderError("a", 9, true, true);  // same line and text: the first one stays
    errors.AddShaderError("a", 10, true, false);
    std::vector<std::string> order;
    for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        order.push_back(std::to_string(e.line) + e.message + (e.warning ? "w" : "e"));
    EXPECT_EQ((std::vector<std::string>{"3ze", "9ae", "9be", "10aw"}), order);
}

TEST(ShaderErrorsTest, HasErrorsIgnoresWarningsAndClearKeepsProgramEntries)
{
    ShaderErrors errors;
    errors.AddShaderError("w", 1, true, false);
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("parser", 2, false, false);
    errors.AddShaderError("compiler", 3, false, true);
    EXPECT_TRUE(errors.HasErrors());
    errors.ClearNonProgramErrors();
    ASSERT_EQ(1u, errors.GetCount());
    EXPECT_EQ("compiler", errors.GetErrors().begin()->message);
}

namespace
{
struct LoggedLine
{
    std::string text;
    int line;
    int mode;
    int instanceID;
    int identifier;
};
std::vector<LoggedLine> s_Logged;
void CaptureLog(const char* text, int, const char*, int line, int mode, int instanceID, int identifier)
{
    std::string message(text);
    if (!message.empty() && message.back() == '\n')  // the console adds the line end
        message.pop_back();
    s_Logged.push_back(LoggedLine{message, line, mode, instanceID, identifier});
}
}  // namespace

TEST(ShaderErrorsTest, LogErrorsFormatsEachEntry)
{
    ShaderErrors errors;
    errors.AddShaderError("no line", -1, false, false);
    errors.AddShaderError("line zero", 0, true, false);
    errors.AddShaderError("bad thing", "the details", 12, false, false);
    s_Logged.clear();
    RegisterLogToConsole(CaptureLog);
    errors.LogErrors("Custom/S", "file.shader", nullptr, 77);
    RegisterLogToConsole(nullptr);
    ASSERT_EQ(3u, s_Logged.size());
    EXPECT_EQ("Shader error in 'Custom/S': no line", s_Logged[0].text);
    EXPECT_EQ(0x40044, s_Logged[0].mode);
    EXPECT_EQ("Shader warning in 'Custom/S': line zero at line 0", s_Logged[1].text);
    EXPECT_EQ(0x40084, s_Logged[1].mode);
    EXPECT_EQ("Shader error in 'Custom/S': bad thing at line 12\n\nthe details", s_Logged[2].text);
    EXPECT_EQ(12, s_Logged[2].line);
    EXPECT_EQ(77, s_Logged[2].instanceID);
    EXPECT_EQ(77, s_Logged[2].identifier);
}
