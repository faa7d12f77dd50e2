// UTF16String against managed strings of the real script runtime.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Text/UTF16String.h"

namespace
{
class ScriptRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(InitializeMonoFromMain({"/usr/lib"}, "/etc", 0, nullptr)); }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptRuntimeEnvironment);

void CollectEverything()
{
    scripting_gc_collect(scripting_gc_maxgeneration());
}
} // namespace

TEST(ManagedUTF16String, EmptyAndNullManagedStringsGiveTheEmptyString)
{
    for (MonoString* managed : {MonoStringNew(""), (MonoString*)nullptr})
    {
        UTF16String s(managed);
        EXPECT_EQ(nullptr, s.text);
        EXPECT_EQ(0, s.length);
        EXPECT_FALSE(s.owns);
        EXPECT_EQ(nullptr, s.GetScriptingString());
    }
}

TEST(ManagedUTF16String, BorrowsWithoutCopyingAndLeavesTheManagedStringIntact)
{
    MonoString* managed = MonoStringNew("h\xC3\xA9llo");
    {
        UTF16String borrowed(managed);
        EXPECT_EQ(reinterpret_cast<UTF16*>(mono_string_chars(managed)), borrowed.text);
        EXPECT_EQ(5, borrowed.length);
        EXPECT_FALSE(borrowed.owns);
        EXPECT_EQ(0xE9, borrowed.text[1]);

        // A borrow that outlives the call is copied; the copy owns its units.
        UTF16String kept;
        kept.CopyString(borrowed);
        EXPECT_TRUE(kept.owns);
        EXPECT_NE(borrowed.text, kept.text);
        CollectEverything();
        EXPECT_TRUE(kept.Equals(UTF16String("h\xC3\xA9llo")));

        // Re-borrowing over an owned buffer releases it.
        kept.BorrowString(managed);
        EXPECT_FALSE(kept.owns);
        EXPECT_EQ(borrowed.text, kept.text);
    }
    CollectEverything();
    EXPECT_EQ("h\xC3\xA9llo", MonoStringToCpp(managed));
    EXPECT_EQ(5, mono_string_length(managed));
}

TEST(ManagedUTF16String, ManagedStringsFromCodeUnits)
{
    const UTF16String text("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    MonoString* managed = text.GetScriptingString();
    ASSERT_NE(nullptr, managed);
    EXPECT_EQ("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", MonoStringToCpp(managed));
    EXPECT_EQ(text.length, mono_string_length(managed));

    // The units are taken by count: an embedded zero stays.
    UTF16* units = AllocateUTF16Memory(3 * sizeof(UTF16));
    units[0] = 'a';
    units[1] = 0;
    units[2] = 'b';
    UTF16String withZero;
    withZero.TakeOverPreAllocatedUTF16Bytes(units, 3);
    MonoString* zero = withZero.GetScriptingString();
    ASSERT_NE(nullptr, zero);
    EXPECT_EQ(3, mono_string_length(zero));
    EXPECT_EQ('b', mono_string_chars(zero)[2]);
}
