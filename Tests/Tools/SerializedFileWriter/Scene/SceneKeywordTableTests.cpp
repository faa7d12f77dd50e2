// The keyword and write-step tables of the scene-description writer: an area registered from a file of
// its own (this one) is parsed, written in its step's place and listed in the reference without an edit
// anywhere else; every registered keyword is in the reference.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
// A test area: "note <name>" blocks with "entry <text>" lines become text assets; "label <text>" in a
// game object's block gives the game object's name a suffix.
struct TestNotesDescription
{
    std::vector<std::pair<std::string, std::string>> notes;
};
struct TestLabelDescription
{
    std::string label;
};

bool ParseNote(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (line.rest.empty())
        return reason = "note needs a name", false;
    context.assets.Part<TestNotesDescription>().notes.emplace_back(line.rest, std::string());
    context.OpenBlock("note");
    return true;
}

bool ParseNoteLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    context.assets.Part<TestNotesDescription>().notes.back().second += line.rest + "\n";
    return true;
}

bool ParseLabel(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    std::string label, extra;
    if (!(line.words >> label) || (line.words >> extra))
        return reason = "label needs one word", false;
    context.CurrentObject().Part<TestLabelDescription>().label = label;
    return true;
}

bool WriteNotes(SceneWriteContext& context, std::string& error)
{
    for (const auto& [name, text] : context.assets.Part<TestNotesDescription>().notes)
    {
        auto* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kObjectCreateDefault));
        asset->Reset();
        asset->SetName(name.c_str());
        asset->SetScriptDontDirty(TextAsset::ScriptString(text.data(), text.size()));
        context.target.assets.push_back(asset);
        if (!AddToSceneFile(context.file, *asset, "the note " + name, error))
            return false;
    }
    return true;
}

bool WriteLabel(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const std::string& label = description.Part<TestLabelDescription>().label;
    if (!label.empty())
        go.SetName((description.name + " [" + label + "]").c_str());
    return true;
}

const SceneAreaRegistration kTestNotesArea({"zz-test-notes",
    {
        {kSceneTopLevel, "note", "<name>", "a text asset of the note's lines (a test's own keyword)", ParseNote},
        {"note", "entry", "<text>", "one line of the note", ParseNoteLine},
        {kSceneGameObjectBlock, "label", "<word>", "a word after the game object's name", ParseLabel},
    },
    {
        // Before the writer's own assets (order 100): the note is the file's first object.
        {SceneWritePhase::Assets, 50, WriteNotes, nullptr},
        {SceneWritePhase::GameObject, 5000, nullptr, WriteLabel},
    }});
} // namespace

TEST(SceneKeywordTable, AnAreaRegisteredInItsOwnFileIsParsedWrittenAndListed)
{
    const char* const text = "object TextAsset Later\n"
                             "note Hello\n"
                             "  entry first\n"
                             "  entry second\n"
                             "gameobject Box\n"
                             "  label red\n";
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
    ASSERT_EQ(1u, assets.Part<TestNotesDescription>().notes.size());
    EXPECT_EQ("first\nsecond\n", assets.Part<TestNotesDescription>().notes[0].second);

    DataFolderBuilder folder;
    SerializedFileBuilder& file = folder.AddFile("level0");
    std::vector<Object*> assetObjects, sceneObjects;
    SceneWriteTarget target{file, assetObjects, sceneObjects, ".", nullptr, {}};
    ASSERT_TRUE(WriteSceneDescription(scene, assets, target, error)) << error;
    // The note's step runs before the generic objects' (order 400), whatever the order of the lines.
    ASSERT_EQ(2u, assetObjects.size());
    EXPECT_STREQ("Hello", assetObjects[0]->GetName());
    EXPECT_EQ(1, file.FindLocalID(assetObjects[0]->GetInstanceID()));
    const TextAsset::ScriptString& script = static_cast<TextAsset*>(assetObjects[0])->GetScript();
    EXPECT_EQ("first\nsecond\n", std::string(script.c_str(), script.size()));
    EXPECT_STREQ("Later", assetObjects[1]->GetName());
    ASSERT_EQ(1u, sceneObjects.size());
    EXPECT_STREQ("Box [red]", sceneObjects[0]->GetName());

    const std::string reference = SceneKeywordReference();
    EXPECT_NE(std::string::npos, reference.find("  note <name>\n      a text asset of the note's lines")) << reference;
    EXPECT_NE(std::string::npos, reference.find("Lines of a \"note\" block:\n  entry <text>\n")) << reference;
    for (Object* object : assetObjects)
        DestroySingleObject(object);
    DestroyObjectHighLevel(sceneObjects[0], true);
}

TEST(SceneKeywordTable, AKeywordOfAnotherBlockIsRefusedWithItsLine)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    EXPECT_FALSE(ParseSceneDescription("gameobject Box\n  entry first\n", scene, error, &assets));
    EXPECT_EQ("line 2: unknown property \"entry\"", error);
    EXPECT_FALSE(ParseSceneDescription("note N\n  label red\n", scene, error, &assets));
    EXPECT_EQ("line 2: unknown note property \"label\"", error);
}

TEST(SceneKeywordTable, EveryRegisteredKeywordIsInTheReference)
{
    const std::string reference = SceneKeywordReference();
    size_t keywords = 0;
    for (const SceneArea* area : GetSceneAreas())
        for (const SceneKeyword& keyword : area->keywords)
        {
            ++keywords;
            EXPECT_EQ(&keyword, FindSceneKeyword(keyword.block, keyword.keyword)) << area->name << " " << keyword.keyword;
            const std::string heading = *keyword.block ? "Lines of a \"" + std::string(keyword.block) + "\" block:" : "Lines that start a block:";
            const size_t section = reference.find(heading);
            ASSERT_NE(std::string::npos, section) << heading;
            const size_t next = reference.find("\nLines ", section + 1);
            const std::string line = "\n  " + std::string(keyword.keyword) + (*keyword.arguments ? " " : "") + keyword.arguments + "\n";
            EXPECT_LT(reference.find(line, section), next) << area->name << ": " << keyword.keyword;
        }
    EXPECT_GT(keywords, 50u);
}

// A line that makes a component names a class of the registry, a component, so that set lines below it
// find what it made.
TEST(SceneKeywordTable, EveryComponentALineMakesIsARegisteredComponentClass)
{
    int lines = 0;
    for (const SceneArea* area : GetSceneAreas())
        for (const SceneKeyword& keyword : area->keywords)
            if (keyword.component != nullptr)
            {
                ++lines;
                const int classID = Object::StringToClassID(keyword.component);
                EXPECT_GE(classID, 0) << keyword.keyword << " makes " << keyword.component;
                EXPECT_TRUE(classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID(Component))) << keyword.keyword;
                EXPECT_STREQ(kSceneGameObjectBlock, keyword.block) << keyword.keyword;
            }
    EXPECT_GT(lines, 20);
}
