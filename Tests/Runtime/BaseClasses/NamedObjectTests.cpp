#include <gtest/gtest.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
// NamedObject is abstract; a minimal concrete asset for the tests.
class TestAsset : public NamedObject
{
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ClassID(TextAsset); }
    static int GetClassIDStatic() { return ClassID(TextAsset); }
};
}

TEST(NamedObject, NameStartsEmptyAndChangesOnlyWhenDifferent)
{
    ObjectScope scope;
    TestAsset* asset = scope.Track(CreateObjectFromCode<TestAsset>());
    ASSERT_NE(nullptr, asset->GetName());
    EXPECT_STREQ("", asset->GetName());
    EXPECT_FALSE(asset->GetNameString().IsOwned());

    asset->SetName("Rock");
    EXPECT_STREQ("Rock", asset->GetName());
    uintptr_t word = asset->GetNameString().GetRawWord();
    asset->SetName("Rock");
    EXPECT_EQ(word, asset->GetNameString().GetRawWord()); // untouched
    // The name block lives under the object's own label.
    EXPECT_EQ(kMemBaseObject, ConstantString::AllocatedStringHeader::GetLabel(asset->GetNameString().GetOwnedHeader()));

    asset->SetName(nullptr);
    EXPECT_STREQ("", asset->GetName());
}

TEST(EditorExtension, IsNeverAPrefabParentInThePlayer)
{
    ObjectScope scope;
    EditorExtension* object = scope.Track(CreateObjectFromCode<EditorExtension>());
    EXPECT_FALSE(object->IsPrefabParent());
    EXPECT_STREQ("", object->GetName());
}

TEST(IsPlaying, WorldPlaysFromTheStart)
{
    EXPECT_TRUE(IsWorldPlaying());
    SetIsWorldPlaying(false);
    EXPECT_FALSE(IsWorldPlaying());
    SetIsWorldPlaying(true);
}
