// Material property blocks: where entries land in the value array, views over caller memory, and
// writing a block into a material's built sheet.

#include "Tests/Runtime/Shaders/Materials/MaterialTestEnvironment.h"

#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

using Tintcraft::FastPropertyName;
using Nerin::Material;

namespace
{
struct Entry
{
    uint8_t rows, cols;
    uint64_t arraySize, offset;
};

void ExpectEntries(const MaterialPropertyBlock& block, const std::vector<Entry>& expected, size_t valueCount)
{
    ASSERT_EQ(expected.size(), block.GetProperties().size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const MaterialPropertyBlock::Property& p = block.GetProperties()[i];
        EXPECT_EQ(expected[i].rows, p.rows) << i;
        EXPECT_EQ(expected[i].cols, p.cols) << i;
        EXPECT_EQ(expected[i].arraySize, p.arraySize) << i;
        EXPECT_EQ(expected[i].offset, p.offset) << i;
    }
    EXPECT_EQ(valueCount, block.GetValues().size());
}

Matrix4x4f Counting()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.GetPtr()[i] = float(i);
    return m;
}
}  // namespace

TEST(MaterialPropertyBlock, EntriesTakeTheirFloatsBackToBack)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(1, 0.5f);
    block.AddPropertyVector(2, Vector4f(1, 2, 3, 4));
    ExpectEntries(block, {{1, 1, 1, 0}, {1, 4, 1, 1}}, 5);
    block.AddPropertyMatrix(3, Counting());
    const float pair[6] = {9, 8, 7, 6, 5, 4};
    block.AddProperty(4, pair, 1, 2, 3);
    ExpectEntries(block, {{1, 1, 1, 0}, {1, 4, 1, 1}, {4, 4, 1, 5}, {1, 2, 3, 21}}, 27);
    EXPECT_EQ(4.0f, block.GetValues(block.GetProperties()[1])[3]);
    EXPECT_EQ(15.0f, block.GetValues(block.GetProperties()[2])[15]);
    EXPECT_EQ(4.0f, block.GetValues(block.GetProperties()[3])[5]);
    EXPECT_EQ(1, block.GetProperties()[0].nameIndex);

    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    block.AddPropertyMatrix(5, Counting());
    ExpectEntries(block, {{4, 4, 1, 0}}, 16);

    // The same name twice stays twice, in order.
    block.AddPropertyFloat(5, 1.0f);
    ASSERT_EQ(2u, block.GetProperties().size());
    EXPECT_EQ(5, block.GetProperties()[1].nameIndex);
}

TEST(MaterialPropertyBlock, AViewNeverWritesTheMemoryItViews)
{
    MaterialPropertyBlock::Property properties[1] = {{7, 1, 1, 1, 0}};
    float values[1] = {2.5f};
    MaterialPropertyBlock view(properties, 1, values, 1);
    EXPECT_EQ(values, view.GetValues().data());
    EXPECT_EQ(2.5f, view.GetValues(view.GetProperties()[0])[0]);

    view.AddPropertyFloat(8, 4.0f);
    ExpectEntries(view, {{1, 1, 1, 0}, {1, 1, 1, 1}}, 2);
    EXPECT_NE(values, view.GetValues().data());
    EXPECT_EQ(2.5f, view.GetValues()[0]);
    EXPECT_EQ(7, properties[0].nameIndex);
    EXPECT_EQ(2.5f, values[0]);

    // Clearing or assigning a view drops it rather than overwriting the caller's arrays.
    MaterialPropertyBlock cleared(properties, 1, values, 1);
    cleared.Clear();
    cleared.AddPropertyFloat(9, -1.0f);
    EXPECT_EQ(7, properties[0].nameIndex);
    EXPECT_EQ(2.5f, values[0]);
    MaterialPropertyBlock assigned(properties, 1, values, 1);
    assigned = cleared;
    EXPECT_EQ(9, assigned.GetProperties()[0].nameIndex);
    EXPECT_EQ(7, properties[0].nameIndex);
    EXPECT_EQ(2.5f, values[0]);
}

class MaterialPropertyBlockTest : public MaterialTest
{
};

TEST_F(MaterialPropertyBlockTest, ApplyToMaterialWritesTheSheetOnly)
{
    Shader* shader = MakeShader("Shader \"B\" { Properties { _Glow (\"G\", Float) = 1 _Tint (\"T\", Color) = (1,1,1,1) } SubShader { Pass { } } }");
    Material* material = MakeMaterial(shader);
    material->InvalidateDisplayLists();
    const FastPropertyName glow("_Glow"), tint("_Tint"), rot("_Rot"), odd("_Odd");
    MaterialPropertyBlock block;
    block.AddPropertyFloat(glow.index, 3);
    block.AddPropertyVector(tint.index, Vector4f(0, 0.5f, 1, 1));
    block.AddPropertyMatrix(rot.index, Counting());
    const float two[4] = {1, 2, 3, 4};
    block.AddProperty(odd.index, two, 2, 2, 1);
    block.AddPropertyFloat(glow.index, 4);  // the later entry wins
    ApplyToMaterial(block, *material);

    EXPECT_TRUE(material->GetPropertiesChanged());
    EXPECT_EQ(4.0f, material->GetFloat(glow));
    EXPECT_EQ(Vector4f(0, 0.5f, 1, 1), material->GetProperties()->GetVector(tint));
    EXPECT_EQ(15.0f, material->GetMatrix(rot).GetPtr()[15]);
    EXPECT_FALSE(material->HasProperty(odd));
    // Colours go in unconverted, and nothing reaches the saved values.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), material->GetSavedProperties().m_Colors.at(tint));
    EXPECT_EQ(1.0f, material->GetSavedProperties().m_Floats.at(glow));
    material->ClearProperties();
    EXPECT_EQ(1.0f, material->GetFloat(glow));

    // A shape the sheet cannot hold still marks the material changed.
    material->InvalidateDisplayLists();
    MaterialPropertyBlock oddOnly;
    oddOnly.AddProperty(odd.index, two, 2, 2, 1);
    ApplyToMaterial(oddOnly, *material);
    EXPECT_TRUE(material->GetPropertiesChanged());
    EXPECT_FALSE(material->HasProperty(odd));
}
