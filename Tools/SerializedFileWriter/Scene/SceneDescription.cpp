#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
    // The registered areas. Registrations run while static objects are made, in no set order; the
    // table is sorted when it is read.
    std::vector<const SceneArea*>& RegisteredAreas()
    {
        static std::vector<const SceneArea*> areas;
        return areas;
    }

    // A keyword registered twice is a fault of the program, found at its first description.
    void CheckKeywordsUnique(const std::vector<const SceneArea*>& areas)
    {
        std::map<std::pair<std::string, std::string>, const char*> seen;
        for (const SceneArea* area : areas)
            for (const SceneKeyword& keyword : area->keywords)
            {
                const auto [it, inserted] = seen.emplace(std::make_pair(std::string(keyword.block), std::string(keyword.keyword)), area->name);
                if (!inserted)
                {
                    std::fprintf(stderr, "the scene keyword \"%s\" of the block \"%s\" is registered by both %s and %s\n", keyword.keyword,
                                 keyword.block, it->second, area->name);
                    std::abort();
                }
            }
    }

    const char* Article(const std::string& word) { return !word.empty() && std::string("aeiou").find(word[0]) != std::string::npos ? "an" : "a"; }

    // The game object lines: a block of its own, and its placement.
    bool ParseGameObject(SceneParseContext& context, SceneLine& line, std::string& reason)
    {
        if (line.rest.empty())
            return reason = "a game object needs a name", false;
        if (context.HasName(kSceneGameObjectBlock, line.rest))
            return reason = "the name \"" + line.rest + "\" is used twice", false;
        context.ClaimName(kSceneGameObjectBlock, line.rest, reason);
        context.objects.emplace_back();
        context.objects.back().name = line.rest;
        context.OpenBlock(kSceneGameObjectBlock);
        return true;
    }

    bool ParseParent(SceneParseContext& context, SceneLine& line, std::string& reason)
    {
        SceneObjectDescription& object = context.CurrentObject();
        object.parent = line.rest;
        if (object.parent == object.name)
            return reason = "\"" + object.name + "\" cannot be its own parent", false;
        if (!context.HasName(kSceneGameObjectBlock, object.parent))
            return reason = "the parent \"" + object.parent + "\" is not an earlier game object", false;
        return true;
    }

    bool ParsePlacement(SceneParseContext& context, SceneLine& line, std::string& reason)
    {
        SceneObjectDescription& object = context.CurrentObject();
        Vector3f& out = line.keyword == "position" ? object.position : line.keyword == "rotation" ? object.rotation : object.scale;
        if (!ParseDescriptionVector(line.words, out))
            return reason = line.keyword + " needs three finite numbers", false;
        return true;
    }

    const SceneAreaRegistration kGameObjectArea({"gameobject",
        {
            {kSceneTopLevel, "gameobject", "<name>",
             "a game object (the name is the rest of the line, unique in the description) with a Transform; its "
             "indented lines give its placement and components",
             ParseGameObject},
            {kSceneGameObjectBlock, "parent", "<name>", "an earlier game object of the description", ParseParent},
            {kSceneGameObjectBlock, "position", "<x> <y> <z>", "local position (default 0 0 0)", ParsePlacement},
            {kSceneGameObjectBlock, "rotation", "<x> <y> <z>", "local rotation as Euler angles in degrees (default 0 0 0)", ParsePlacement},
            {kSceneGameObjectBlock, "scale", "<x> <y> <z>", "local scale (default 1 1 1)", ParsePlacement},
        },
        {}});

    // Words wrapped to lines of at most `width` characters, each after `indent`.
    void AppendWrapped(std::string& out, const std::string& text, const std::string& indent, size_t width)
    {
        std::istringstream words(text);
        std::string line;
        for (std::string word; words >> word;)
        {
            if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width)
            {
                out += indent + line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty())
            out += indent + line + "\n";
    }

    std::vector<const SceneWriteStep*> StepsOfPhase(SceneWritePhase phase)
    {
        std::vector<const SceneWriteStep*> steps;
        for (const SceneArea* area : GetSceneAreas())
            for (const SceneWriteStep& step : area->steps)
                if (step.phase == phase)
                    steps.push_back(&step);
        std::stable_sort(steps.begin(), steps.end(), [](const SceneWriteStep* a, const SceneWriteStep* b) { return a->order < b->order; });
        return steps;
    }

    // The game object with its transform, placed under its parent.
    Nerin::GameObject* MakeGameObject(SceneWriteContext& context, const SceneObjectDescription& description, std::string& error)
    {
        Nerin::GameObject* go = CreateGameObject(description.name, "Transform", nullptr);
        if (go == nullptr || go->QueryComponent<Transform>() == nullptr)
        {
            error = "could not make the game object \"" + description.name + "\"";
            return nullptr;
        }
        context.target.sceneObjects.push_back(go);
        Transform& transform = go->GetComponent<Transform>();
        if (!description.parent.empty())
            transform.SetParent(context.transforms[description.parent], Transform::kNoSetParentOption);
        transform.SetLocalPosition(description.position);
        transform.SetLocalEulerAngles(description.rotation);
        transform.SetLocalScale(description.scale);
        context.transforms[description.name] = &transform;
        if (context.file.AddObject(*go) == 0 || context.file.AddObject(transform) == 0)
        {
            error = "could not add \"" + description.name + "\" to " + context.file.GetPathName();
            return nullptr;
        }
        return go;
    }
}

std::string SceneFilePath(const std::string& descriptionFolder, const std::string& path)
{
    return descriptionFolder.empty() || path.empty() || path[0] == '/' ? path : descriptionFolder + "/" + path;
}

std::string SharedAssetsFileOfLevel(const std::string& levelFile)
{
    if (levelFile == "mainData")
        return DataFolderBuilder::SharedAssetsFileName(0);
    const std::string prefix = "level";
    if (levelFile.size() > prefix.size() && levelFile.compare(0, prefix.size(), prefix) == 0 &&
        levelFile.find_first_not_of("0123456789", prefix.size()) == std::string::npos && levelFile.size() - prefix.size() <= 9)
        return DataFolderBuilder::SharedAssetsFileName(std::atoi(levelFile.c_str() + prefix.size()) + 1);
    return levelFile;
}

SceneAreaRegistration::SceneAreaRegistration(SceneArea area) : m_Area(std::move(area))
{
    RegisteredAreas().push_back(&m_Area);
}

std::vector<const SceneArea*> GetSceneAreas()
{
    std::vector<const SceneArea*> areas = RegisteredAreas();
    std::sort(areas.begin(), areas.end(), [](const SceneArea* a, const SceneArea* b) { return std::string(a->name) < b->name; });
    static const bool s_Checked = (CheckKeywordsUnique(areas), true);
    (void)s_Checked;
    return areas;
}

const SceneKeyword* FindSceneKeyword(const std::string& block, const std::string& keyword)
{
    for (const SceneArea* area : GetSceneAreas())
        for (const SceneKeyword& entry : area->keywords)
            if (block == entry.block && keyword == entry.keyword)
                return &entry;
    return nullptr;
}

bool SceneParseContext::ClaimName(const std::string& kind, const std::string& name, std::string& reason)
{
    if (name.empty())
        return reason = std::string(Article(kind)) + " " + kind + " needs a name", false;
    if (!m_Names[kind].insert(name).second)
        return reason = "the " + kind + " name \"" + name + "\" is used twice", false;
    return true;
}

bool SceneParseContext::HasName(const std::string& kind, const std::string& name) const
{
    const auto found = m_Names.find(kind);
    return found != m_Names.end() && found->second.count(name) != 0;
}

void SceneParseContext::RequireName(const std::string& kind, const std::string& name, const std::string& message)
{
    m_Requirements.push_back(Requirement{m_LineNumber, kind, name, message});
}

std::vector<Object*> SceneWriteContext::DescriptionAssets() const
{
    return std::vector<Object*>(target.assets.begin() + long(m_FirstAsset), target.assets.end());
}

std::vector<Object*> SceneWriteContext::DescriptionSceneObjects() const
{
    return std::vector<Object*>(target.sceneObjects.begin() + long(m_FirstSceneObject), target.sceneObjects.end());
}

Nerin::Component* AddSceneComponent(Nerin::GameObject& go, int classID, std::string& error)
{
    std::string reason;
    Nerin::Component* component = AddComponentUnchecked(go, classID, nullptr, &reason);
    if (component == nullptr)
        error = "could not give \"" + std::string(go.GetName()) + "\" a " + Object::ClassIDToString(classID) + ": " + reason;
    return component;
}

bool AddToSceneFile(SerializedFileBuilder& file, Object& object, const std::string& what, std::string& error)
{
    if (file.AddObject(object) != 0)
        return true;
    error = "could not add " + what + " to " + file.GetPathName();
    return false;
}

bool ParseSceneDescription(const std::string& text, std::vector<SceneObjectDescription>& out, std::string& error, SceneAssetsDescription* assets)
{
    out.clear();
    SceneAssetsDescription parsedAssets;
    SceneParseContext context(out, parsedAssets);
    std::istringstream lines(text);
    std::string raw;
    auto fail = [&](int lineNumber, const std::string& reason) {
        error = Format("line %d: %s", lineNumber, reason.c_str());
        out.clear();
        return false;
    };
    while (std::getline(lines, raw))
    {
        const int lineNumber = ++context.m_LineNumber;
        const bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        const std::string trimmed = Trim(raw, " \t\r");
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        SceneLine line;
        line.number = lineNumber;
        line.words.str(trimmed);
        line.words >> line.keyword;
        line.rest = Trim(trimmed.substr(line.keyword.size()), " \t\r");
        std::string reason;
        if (!indented)
        {
            const SceneKeyword* keyword = FindSceneKeyword(kSceneTopLevel, line.keyword);
            if (keyword == nullptr)
            {
                std::string expected = "\"gameobject <name>\"";
                std::vector<std::string> others;
                for (const SceneArea* area : GetSceneAreas())
                    for (const SceneKeyword& entry : area->keywords)
                        if (std::string(entry.block) == kSceneTopLevel && std::string(entry.keyword) != kSceneGameObjectBlock)
                            others.push_back("\"" + std::string(entry.keyword) + (*entry.arguments ? " " : "") + entry.arguments + "\"");
                for (size_t i = 0; i < others.size(); ++i)
                    expected += (i + 1 == others.size() ? " or " : ", ") + others[i];
                return fail(lineNumber, "expected " + expected + ", found \"" + trimmed + "\"");
            }
            context.OpenBlock("");
            context.m_PreviousKeyword = nullptr;
            if (!keyword->parse(context, line, reason))
                return fail(lineNumber, reason);
            continue;
        }
        if (context.Block().empty())
            return fail(lineNumber, "a property before the first game object");
        const SceneKeyword* keyword = FindSceneKeyword(context.Block(), line.keyword);
        if (keyword == nullptr)
            return fail(lineNumber, context.Block() == kSceneGameObjectBlock ? "unknown property \"" + line.keyword + "\""
                                                                                : "unknown " + context.Block() + " property \"" + line.keyword + "\"");
        if (!keyword->parse(context, line, reason))
            return fail(lineNumber, reason);
        if (keyword->component != nullptr && context.Block() == kSceneGameObjectBlock)
            context.CurrentObject().componentLines.push_back({keyword->component, keyword->keyword, lineNumber});
        context.m_PreviousKeyword = keyword;
    }
    // What a line named that may be described after it.
    for (const SceneParseContext::Requirement& requirement : context.m_Requirements)
        if (!context.HasName(requirement.kind, requirement.name))
            return fail(requirement.line, requirement.message);
    for (const SceneArea* area : GetSceneAreas())
        if (area->finish != nullptr && !area->finish(context, error))
        {
            out.clear();
            return false;
        }
    if (assets != nullptr)
        *assets = std::move(parsedAssets);
    return true;
}

bool WriteSceneDescription(const std::vector<SceneObjectDescription>& scene, const SceneAssetsDescription& assets, SceneWriteTarget& target,
                           std::string& error)
{
    SceneWriteContext context(scene, assets, target);
    for (const SceneWriteStep* step : StepsOfPhase(SceneWritePhase::Assets))
        if (!step->write(context, error))
            return false;
    const std::vector<const SceneWriteStep*> components = StepsOfPhase(SceneWritePhase::GameObject);
    for (const SceneObjectDescription& description : scene)
    {
        Nerin::GameObject* go = MakeGameObject(context, description, error);
        if (go == nullptr)
            return false;
        for (const SceneWriteStep* step : components)
            if (!step->writeGameObject(context, description, *go, error))
                return false;
    }
    for (const SceneWriteStep* step : StepsOfPhase(SceneWritePhase::Level))
        if (!step->write(context, error))
            return false;
    return true;
}

bool WriteSceneDescription(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                           std::string& error, const SceneScriptAdder& addScript)
{
    SceneWriteTarget target{file, made, made};
    target.addScript = addScript;
    return WriteSceneDescription(scene, SceneAssetsDescription(), target, error);
}

Nerin::GameObject* FindDescribedGameObject(const std::vector<Object*>& objects, const std::string& name)
{
    for (Object* object : objects)
        if (object->IsDerivedFrom(ClassID(GameObject)) && name == object->GetName())
            return static_cast<Nerin::GameObject*>(object);
    return nullptr;
}

std::string SceneKeywordReference()
{
    // The game object's own lines first, then the areas' by area name.
    std::vector<const SceneArea*> areas = GetSceneAreas();
    std::stable_partition(areas.begin(), areas.end(), [](const SceneArea* area) { return std::string(area->name) == kSceneGameObjectBlock; });
    // The blocks in the order their opening lines are listed.
    std::vector<std::string> blocks = {kSceneTopLevel};
    for (const SceneArea* area : areas)
        for (const SceneKeyword& keyword : area->keywords)
            if (std::string(keyword.block) == kSceneTopLevel && std::find(blocks.begin(), blocks.end(), keyword.keyword) == blocks.end())
                blocks.push_back(keyword.keyword);
    std::string out =
        "Scene descriptions (--scene <file>=<description>, --bundle <file>=<description>): one line per keyword.\n"
        "A line that is not indented starts a block; the indented lines below it belong to that block. Blank\n"
        "lines and lines starting with '#' are ignored; file names are relative to the description's folder.\n";
    for (const std::string& block : blocks)
    {
        std::string section;
        for (const SceneArea* area : areas)
            for (const SceneKeyword& keyword : area->keywords)
                if (block == keyword.block)
                {
                    section += "  " + std::string(keyword.keyword) + (*keyword.arguments ? " " : "") + keyword.arguments + "\n";
                    AppendWrapped(section, keyword.help, "      ", 104);
                }
        if (!section.empty())
            out += "\n" + (block.empty() ? std::string("Lines that start a block:") : "Lines of a \"" + block + "\" block:") + "\n" + section;
    }
    return out;
}
