// Objects of any registered class in scene descriptions ("object" and "set" lines): every class a data
// file can hold is written with a few of its fields changed and read back by the persistent manager
// (the player's reader), field by field; a table of paths and values over representative classes; the
// errors of unknown classes, paths and values, each naming its line.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Objects/StoredFields.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment(EngineTestEnvironment::kWithMessageHandlers, [] { InitializeStdConverters(); }));

// The description written into <folder>/Data/mainData, which holds the global managers at their slots and a
// level, its file names read from the folder.
bool WriteDescription(const std::string& text, const TestFolder& folder, std::vector<WrittenObject>& written, std::string& error)
{
    return WriteLevel({.text = text, .dataFolder = folder.Path("Data"), .descriptionFolder = folder.Folder(), .level = "mainData", .written = &written}, error);
}

// A changed value for a field, in the form "set" takes; empty for fields left alone. Whole numbers go
// one up, non-zero reals to half (zero to a quarter), bools flip, strings become "Written", arrays of
// basic values grow by one element.
std::string ChangedValue(const StoredFieldListing& field)
{
    if (field.type == "bool")
        return field.value == "0" ? "1" : "0";
    if (field.type == "float" || field.type == "double")
    {
        const double value = std::atof(field.value.c_str());
        return Format("%.9g", value == 0 ? 0.25 : value / 2);
    }
    static const std::set<std::string> kWhole = {"SInt8", "SInt16", "SInt32", "int", "UInt8", "UInt16", "UInt32", "unsigned int"};
    if (kWhole.count(field.type) != 0)
        return std::to_string(std::atoll(field.value.c_str()) + 1);
    if (field.type == "string")
        return "Written";
    const size_t of = field.type.find(" of ");
    if (of != std::string::npos && (kWhole.count(field.type.substr(of + 4)) != 0 || field.type.substr(of + 4) == "float"))
        return std::to_string(std::atoll(field.value.c_str()) + 1);
    return std::string();
}

// Fields the class brings into its range when it is loaded, left out of the changed ones.
const std::set<std::string> kNormalisedOnLoad = {
    "Transform.m_LocalRotation.x", "Transform.m_LocalRotation.y", "Transform.m_LocalRotation.z", "Transform.m_LocalRotation.w",
    "AudioReverbFilter.m_DryLevel", "AudioReverbFilter.m_Room", "AudioReverbFilter.m_RoomHF", "AudioReverbFilter.m_RoomRolloff",
    "AudioHighPassFilter.m_HighpassResonanceQ",
    "AudioLowPassFilter.m_LowpassResonanceQ"};

// The class's description: a component on a game object of its own, a game object by itself, anything
// else a top-level object; with up to three basic fields changed to values an object of the class
// keeps (tried on one made in memory), and what each field should read back as; `fault`
// says why none can be set when the class's stored bytes cannot be read by its layout.
std::string DescribeWithChangedFields(int classID, std::map<std::string, std::string>& expected, std::string& fault)
{
    const std::string className = Object::ClassIDToString(classID);
    const bool component = Object::IsDerivedFromClassID(classID, ClassID(Component));
    const bool gameObject = classID == ClassID(GameObject);
    const bool topLevel = !component && !gameObject;
    std::string text = topLevel ? "object " + className + " Stored " + className + "\n" : "gameobject Holder\n";
    const std::string indent = "  ";
    if (component)
        text += "  object " + className + "\n";

    Object* probe = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    if (probe == nullptr)
        return text;
    probe->Reset();
    std::vector<StoredFieldListing> fields;
    std::string reason;
    if (!ListStoredFields(*probe, fields, reason))
        fault = reason;
    int changed = 0;
    // A named object's name.
    if (topLevel && !fields.empty() && fields[0].path == "m_Name")
        expected["m_Name"] = "\"Stored " + className + "\"";
    for (const StoredFieldListing& field : fields)
    {
        if (changed == 3)
            break;
        const std::string value = ChangedValue(field);
        if (value.empty() || field.path == "m_Name" || field.path.find("m_GameObject") == 0 || field.path.find("m_Father") == 0 ||
            kNormalisedOnLoad.count(className + "." + field.path) != 0)
            continue;
        std::string kept;
        if (SetStoredField(*probe, field.path, value, {}, reason) && GetStoredField(*probe, field.path, kept, reason))
        {
            expected[field.path] = kept;
            ++changed;
            const bool spaced = field.path.find(' ') != std::string::npos;
            text += indent + "set " + (spaced ? "\"" + field.path + "\"" : field.path) + " " + value + "\n";
        }
    }
    DestroySingleObject(probe);
    return text;
}
} // namespace

// Classes whose objects the engine only ever makes while it runs, never reading them from a data file,
// and which the writer therefore need not write: class name and why. Every class the registry holds is
// written and read back at present, so none is listed; a class listed here that is written and read back
// fails the test as well, so the list stays true.
const std::map<std::string, std::string> kRunTimeOnlyClasses = {};

TEST(StoredObjects, EveryClassADataFileCanHoldIsWrittenAndReadBackFieldByField)
{
    std::vector<int> classes;
    Object::FindAllDerivedClasses(ClassID(Object), classes, true);
    ASSERT_GT(classes.size(), 50u);
    std::vector<std::string> failures;
    for (int classID : classes)
    {
        const std::string className = Object::ClassIDToString(classID);
        std::map<std::string, std::string> expected;
        std::string fault;
        const std::string text = DescribeWithChangedFields(classID, expected, fault);
        TestFolder folder("stored-objects");
        std::vector<WrittenObject> written;
        std::string error;
        if (!fault.empty())
            fault = "its fields cannot be set: " + fault;
        else if (!WriteDescription(text, folder, written, error))
            fault = "not written: " + error;
        else
        {
            auto entry = std::find_if(written.begin(), written.end(), [&](const WrittenObject& w) { return w.classID == classID; });
            if (entry == written.end())
                fault = "not in the file";
            else
            {
                // The whole file is read, as a level is: a component is destroyed with its game object.
                ReadBackLevel reader(folder.Path("Data"), "mainData");
                for (const WrittenObject& w : written)
                    reader.Load(w.localID);
                Object* object = reader.Load(entry->localID);
                if (object == nullptr || object->GetClassID() != classID)
                    fault = "not read back";
                else
                    for (const auto& [path, value] : expected)
                    {
                        std::string read, reason;
                        if (!GetStoredField(*object, path, read, reason) || read != value)
                            fault += path + " reads back " + read + ", not " + value + "; ";
                    }
            }
        }
        const bool listed = kRunTimeOnlyClasses.count(className) != 0;
        if (!fault.empty() && !listed)
            failures.push_back(className + ": " + fault + "\n" + text);
        if (fault.empty() && listed)
            failures.push_back(className + " is listed as made only at run time, but is written and read back");
    }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

namespace
{
// A reference's expected value: the name of the object it leads to (a component's: its game object's).
std::string ReferencedName(const std::string& instanceID)
{
    Object* object = PPtr<Object>(std::atoi(instanceID.c_str()));
    if (object == nullptr)
        return "none";
    if (object->IsDerivedFrom(ClassID(Component)))
        return static_cast<Nerin::Component*>(object)->GetGameObject().GetName();
    return object->GetName();
}

// Reads the described object of the class and name (any name when empty) back and checks its fields: an expected value
// "-> Name" is a reference to the object of that name.
void ExpectReadBack(const std::string& description, const std::string& className, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& fields)
{
    TestFolder folder("stored-fields");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescription(description, folder, written, error)) << error;
    const int classID = Object::StringToClassID(className);
    auto entry = std::find_if(written.begin(), written.end(), [&](const WrittenObject& w) { return w.classID == classID && (name.empty() || w.name == name); });
    ASSERT_NE(entry, written.end()) << className << " " << name;
    ReadBackLevel reader(folder.Path("Data"), "mainData");
    for (const WrittenObject& w : written)
        reader.Load(w.localID);
    Object* object = reader.Load(entry->localID);
    ASSERT_NE(object, nullptr);
    for (const auto& [path, value] : fields)
    {
        std::string read, reason;
        ASSERT_TRUE(GetStoredField(*object, path, read, reason)) << reason;
        if (value.compare(0, 3, "-> ") == 0)
            EXPECT_EQ(value.substr(3), ReferencedName(read)) << className << " " << path;
        else
            EXPECT_EQ(value, read) << className << " " << path;
    }
}

const char* const kRepresentativeScene =
    "object Flare Glow\n"
    "object Material Paint\n"
    "  set m_SavedProperties.m_Floats[0].first.name _Shininess\n"
    "  set m_SavedProperties.m_Floats[0].second 0.5\n"
    "  set m_SavedProperties.m_Colors[0].first.name _Color\n"
    "  set m_SavedProperties.m_Colors[0].second 1 0 0 1\n"
    "object TagManager\n"
    "  set tags[0] Enemy\n"
    "  set tags[2] \"Big Boss\"\n"
    "  set \"User Layer 8\" Water\n"
    "gameobject Lamp\n"
    "  set m_Layer 9\n"
    "  object Transform\n"
    "  set m_LocalPosition 1 2 3\n"
    "  set m_LocalScale.y 0.5\n"
    "  object Light\n"
    "  set m_Type 2\n"
    "  set m_Color 1 0.5 0.25 1\n"
    "  set m_Shadows.m_Strength 0.5\n"
    "  set m_Flare Glow\n"
    "  object TextMesh\n"
    "  set m_Text \"Hello there\"\n"
    "  set m_Color 255 0 0 128\n"
    "  object LineRenderer\n"
    "  set m_Materials Paint Paint\n"
    "  set m_Positions[1] 1 2 3\n"
    "  set m_Positions[3].y 4\n"
    "gameobject Anchor\n"
    "  object Rigidbody\n"
    "  set m_Mass 3\n"
    "gameobject Spring\n"
    "  object Rigidbody\n"
    "  object SpringJoint\n"
    "  set m_ConnectedBody Anchor\n"
    "  set m_Spring 20\n";
} // namespace

TEST(StoredObjects, FieldsOfRepresentativeClassesReadBackAsSet)
{
    struct Case
    {
        const char* className;
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const Case cases[] = {
        {"GameObject", "Lamp", {{"m_Layer", "9"}, {"m_Name", "\"Lamp\""}}},
        {"Transform", "Lamp", {{"m_LocalPosition", "1 2 3"}, {"m_LocalScale", "1 0.5 1"}}},
        // An enum as its int, a colour, a nested structure's field, a reference to an asset.
        {"Light", "Lamp", {{"m_Type", "2"}, {"m_Color", "1 0.5 0.25 1"}, {"m_Shadows.m_Strength", "0.5"}, {"m_Flare", "-> Glow"}}},
        // A string with a space; a 32-bit colour's bytes r g b a in its one word (0x800000ff).
        {"TextMesh", "Lamp", {{"m_Text", "\"Hello there\""}, {"m_Color", "2147483903"}}},
        // An array of references set whole; a vector of structures grown by its elements.
        {"LineRenderer", "Lamp",
         {{"m_Materials.size", "2"}, {"m_Materials[1]", "-> Paint"}, {"m_Positions.size", "4"}, {"m_Positions[1]", "1 2 3"},
          {"m_Positions[2]", "0 0 0"}, {"m_Positions[3]", "0 4 0"}}},
        // A map's pairs, each key and value set by its path.
        {"Material", "Paint",
         {{"m_SavedProperties.m_Floats[0].first.name", "\"_Shininess\""}, {"m_SavedProperties.m_Floats[0].second", "0.5"},
          {"m_SavedProperties.m_Colors.size", "1"}, {"m_SavedProperties.m_Colors[0]", "\"_Color\" 1 0 0 1"}}},
        // Strings of a vector (the stored tag list ends with one empty name) and a field whose name holds spaces.
        {"TagManager", "", {{"tags", "[\"Enemy\" \"\" \"Big Boss\" \"\"]"}, {"User Layer 8", "\"Water\""}}},
        // A reference to another game object's component, by the game object's name.
        {"SpringJoint", "Spring", {{"m_ConnectedBody", "-> Anchor"}, {"m_Spring", "20"}}},
        {"Rigidbody", "Anchor", {{"m_Mass", "3"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        ExpectReadBack(kRepresentativeScene, c.className, c.name, c.fields);
    }
}

// Set lines below a line that makes a component refine that component (the second of two collider lines
// its own collider); an object line of the class a keyword line made names that component rather than
// adding a second one; a set line below any other line sets the game object's own field.
TEST(StoredObjects, SetLinesRefineTheComponentsKeywordLinesMake)
{
    const char* const text = "gameobject Lamp\n"
                             "  light point intensity 2\n"
                             "  set m_Shadows.m_Bias 0.125\n"
                             "  set m_Range 7\n"
                             "  object Light\n"
                             "  set m_Shadows.m_Strength 0.25\n"
                             "  position 0 1 0\n"
                             "  set m_Layer 4\n"
                             "gameobject Crate\n"
                             "  boxcollider size 1 1 1\n"
                             "  boxcollider size 2 2 2\n"
                             "  set m_IsTrigger 1\n"
                             "  rigidbody\n"
                             "  set m_Mass 3\n";
    TestFolder folder("keyword-components");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescription(text, folder, written, error)) << error;
    auto of = [&](const char* className, const char* name) {
        std::vector<int32_t> ids;
        for (const WrittenObject& w : written)
            if (w.classID == Object::StringToClassID(className) && w.name == name)
                ids.push_back(w.localID);
        return ids;
    };
    ASSERT_EQ(1u, of("Light", "Lamp").size());
    ASSERT_EQ(2u, of("BoxCollider", "Crate").size());
    ReadBackLevel reader(folder.Path("Data"), "mainData");
    for (const WrittenObject& w : written)
        reader.Load(w.localID);
    auto read = [&](int32_t localID, const std::string& path) {
        std::string value, reason;
        Object* object = reader.Load(localID);
        EXPECT_TRUE(object != nullptr && GetStoredField(*object, path, value, reason)) << path << " " << reason;
        return value;
    };
    const int32_t light = of("Light", "Lamp")[0];
    EXPECT_EQ("2", read(light, "m_Intensity"));
    EXPECT_EQ("7", read(light, "m_Range"));
    EXPECT_EQ("0.125", read(light, "m_Shadows.m_Bias"));
    EXPECT_EQ("0.25", read(light, "m_Shadows.m_Strength"));
    EXPECT_EQ("4", read(of("GameObject", "Lamp")[0], "m_Layer"));
    EXPECT_EQ("0", read(of("BoxCollider", "Crate")[0], "m_IsTrigger"));
    EXPECT_EQ("1", read(of("BoxCollider", "Crate")[1], "m_IsTrigger"));
    EXPECT_EQ("2 2 2", read(of("BoxCollider", "Crate")[1], "m_Size"));
    EXPECT_EQ("3", read(of("Rigidbody", "Crate")[0], "m_Mass"));
}

// A 32-bit colour set from one word is its packed value, bytes r g b a from the lowest (0x800000ff is red
// at half alpha); a text in one pair of quotes is what they hold, several quoted words keep their quotes.
TEST(StoredObjects, AOneWordColourIsItsPackedValueAndOnlyOneQuotedRunLosesItsQuotes)
{
    struct Case { const char* value; const char* color; const char* text; };
    const Case cases[] = {
        {"2147483903", "255 0 0 128", nullptr},
        {"0x800000ff", "255 0 0 128", nullptr},
        {"4278190335", "255 0 0 255", nullptr},
        {"\"Hello there\"", nullptr, "Hello there"},
        {"\"Night\" \"Owl\"", nullptr, "\"Night\" \"Owl\""},
        {"\"\"", nullptr, ""},
        {"two words", nullptr, "two words"},
        {"\"Night Owl", nullptr, "\"Night Owl"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        TestFolder folder("stored-words");
        std::vector<WrittenObject> written;
        std::string error;
        const std::string field = c.color != nullptr ? "m_Color" : "m_Text";
        ASSERT_TRUE(WriteDescription("gameobject Lamp\n  object TextMesh\n  set " + field + " " + c.value + "\n", folder, written, error)) << error;
        ReadBackLevel reader(folder.Path("Data"), "mainData");
        for (const WrittenObject& w : written)
            reader.Load(w.localID);
        auto entry = std::find_if(written.begin(), written.end(), [](const WrittenObject& w) { return w.classID == ClassID(TextMesh); });
        ASSERT_NE(entry, written.end());
        auto* mesh = dynamic_cast<TextMesh*>(reader.Load(entry->localID));
        ASSERT_NE(mesh, nullptr);
        if (c.color != nullptr)
        {
            const ColorRGBA32 color = mesh->GetColor();
            EXPECT_EQ(c.color, Format("%d %d %d %d", color.r, color.g, color.b, color.a));
        }
        else
            EXPECT_EQ(c.text, mesh->GetText());
    }
}

// A signed field takes the smallest and the largest value of its bytes exactly (the refusals past them are
// in the table of refused lines).
TEST(StoredObjects, ASignedFieldTakesBothEndsOfItsRange)
{
    struct Case { const char* object; const char* field; const char* value; };
    const Case cases[] = {
        {"Light", "m_Type", "-2147483648"}, {"Light", "m_Type", "2147483647"}, {"Light", "m_Type", "-1"},
        {"TextMesh", "m_Alignment", "-32768"}, {"TextMesh", "m_Alignment", "32767"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
        ExpectReadBack(std::string("gameobject Lamp\n  object ") + c.object + "\n  set " + c.field + " " + c.value + "\n", c.object, "Lamp",
                       {{c.field, c.value}});
    }
}

TEST(StoredObjects, ReadBackObjectsHoldWhatTheirAccessorsShow)
{
    TestFolder folder("stored-accessors");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescription(kRepresentativeScene, folder, written, error)) << error;
    auto find = [&](int classID) {
        return std::find_if(written.begin(), written.end(), [&](const WrittenObject& w) { return w.classID == classID; })->localID;
    };
    // The whole file is read, so that the components go with their game objects.
    ReadBackLevel reader(folder.Path("Data"), "mainData");
    for (const WrittenObject& w : written)
        reader.Load(w.localID);
    auto* light = dynamic_cast<Light*>(reader.Load(find(ClassID(Light))));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(kLightPoint, light->GetType());
    EXPECT_EQ(0.25F, light->GetColor().b);
    EXPECT_STREQ("Glow", light->GetFlare()->GetName());
    auto* transform = dynamic_cast<Transform*>(reader.Load(find(ClassID(Transform))));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(Vector3f(1, 2, 3), transform->GetLocalPosition());
    EXPECT_EQ(9u, transform->GetGameObject().GetLayer());
}

TEST(StoredObjects, ObjectLinesAndPathsThatDoNotFitAreRefusedWithTheirLine)
{
    const struct
    {
        const char* description;
        const char* error;
    } cases[] = {
        {"object Nothing\n", "line 1: unknown class \"Nothing\""},
        {"object Renderer\n", "line 1: Renderer is abstract"},
        {"object Light\n", "line 1: Light is a component"},
        {"gameobject A\n  object Flare\n", "line 2: Flare is not a component"},
        {"object GameObject\n", "line 1: a game object is made with a gameobject line"},
        {"gameobject A\n  object Light Lamp\n", "line 2: object in a game object's block needs one class name"},
        {"gameobject A\n  object Light\n  set m_Nope 1\n", "line 3: Light has no field m_Nope"},
        {"gameobject A\n  light point\n  set m_Nope 1\n", "line 3: Light has no field m_Nope"},
        {"gameobject A\n  rigidbody\n  set m_Mass heavy\n", "line 3: \"heavy\" is not a value of float for m_Mass"},
        {"gameobject A\n  object Light\n  set m_Shadows.m_Nope 1\n", "line 3: Light has no field m_Shadows.m_Nope"},
        {"gameobject A\n  object Light\n  set m_Intensity[0] 1\n", "line 3: m_Intensity (float) is not an array"},
        {"gameobject A\n  object Light\n  set m_Intensity bright\n", "line 3: \"bright\" is not a value of float for m_Intensity"},
        {"gameobject A\n  object Light\n  set m_Color 1 0 0\n", "line 3: m_Color (ColorRGBA) takes 4 values, found 3"},
        {"gameobject A\n  object Light\n  set m_DrawHalo 2\n", "line 3: \"2\" is not a bool"},
        {"gameobject A\n  object Light\n  set m_Enabled 256\n", "line 3: \"256\" is not a value of UInt8"},
        {"gameobject A\n  object Light\n  set m_Type -2147483649\n", "line 3: \"-2147483649\" is not a value of SInt32 for m_Type"},
        {"gameobject A\n  object Light\n  set m_Type 2147483648\n", "line 3: \"2147483648\" is not a value of SInt32 for m_Type"},
        {"gameobject A\n  object TextMesh\n  set m_Color 256 0 0 255\n", "line 3: \"256\" is not a byte (0 to 255) for m_Color"},
        {"gameobject A\n  object TextMesh\n  set m_Alignment -32769\n", "line 3: \"-32769\" is not a value of SInt16 for m_Alignment"},
        {"gameobject A\n  object TextMesh\n  set m_Alignment 32768\n", "line 3: \"32768\" is not a value of SInt16 for m_Alignment"},
        {"gameobject A\n  object Light\n  set m_Intensity 1e39\n", "line 3: \"1e39\" is not a value of float for m_Intensity"},
        {"gameobject A\n  object Light\n  set m_Intensity -3.5e38\n", "line 3: \"-3.5e38\" is not a value of float for m_Intensity"},
        {"gameobject A\n  object Light\n  set m_CullingMask 4294967296\n", "line 3: \"4294967296\" is not a value of UInt32"},
        {"gameobject A\n  object Light\n  set m_Flare Nowhere\n", "line 3: no Flare named \"Nowhere\" in the description"},
        {"object Material Paint\ngameobject A\n  object Light\n  set m_Flare Paint\n", "line 4: no Flare named \"Paint\""},
        {"gameobject A\n  object Light\n  set m_Intensity\n", "line 3: set m_Intensity needs a value"},
        {"gameobject A\n  object Light\n  set \"m_Intensity 1\n", "line 3: set's quoted path is not closed"},
        // A map's second pair grown with the first's empty key: the map keeps one of the two.
        {"object Material M\n  set m_SavedProperties.m_Colors[1].second 1 0 0 1\n",
         "line 2: Material does not keep m_SavedProperties.m_Colors[1].second at 1 0 0 1"},
        {"object TagManager\n  set tags.size 2000000\n", "line 2: the size of tags is a whole number from 0 to 1048576"},
        {"object TagManager\n  set tags[x] A\n", "line 2: \"tags[x]\" is not a field name with indices"},
        {"object TagManager\n  set tags.nope A\n", "line 2: the array tags takes an index or \"size\""},
    };
    for (const auto& c : cases)
    {
        TestFolder folder("stored-errors");
        std::vector<WrittenObject> written;
        std::string error;
        EXPECT_FALSE(WriteDescription(c.description, folder, written, error)) << c.description;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.description << "\n" << error;
    }
}

TEST(StoredObjects, TheToolNamesTheFileAndLineOfABadFieldAndListsAClassesFields)
{
    PythonScriptRun run;
    run.Write("bad.scene", "gameobject Lamp\n  object Light\n  set m_Intensity 1\n  set m_Colour 1 0 0 1\n");
    const ChildResult written =
        RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, run.Path("Data"), "--scene", "level0=" + run.Path("bad.scene") } });
    EXPECT_NE(0, written.exitStatus);
    const std::string& text = written.output;
    EXPECT_NE(std::string::npos, text.find(run.Path("bad.scene") + ": line 4: Light has no field m_Colour")) << text;

    // The fields a class's set lines may name, with their types and defaults.
    const ChildResult fields = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, "--help-scene", "Light" } });
    EXPECT_EQ(0, fields.exitStatus);
    const std::string& listed = fields.output;
    EXPECT_NE(std::string::npos, listed.find("\n  m_Shadows.m_Strength  float  1\n")) << listed;
    EXPECT_NE(std::string::npos, listed.find("\n  m_Flare  PPtr<Flare>  0\n")) << listed;
}
