#include "Runtime/BaseClasses/Tags.h"

#include <cstdio>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef std::map<std::string, uint32_t, std::less<std::string>, stl_allocator<std::pair<const std::string, uint32_t>, kMemResourceId>> StringToNumber;
typedef std::map<uint32_t, std::string, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, std::string>, kMemResourceId>> NumberToString;

StringToNumber* gStringToTag = nullptr;
NumberToString* gTagToString = nullptr;
StringToNumber* gStringToMask = nullptr;
std::string gMaskToString[kNumLayers];

RegisterRuntimeInitializeAndCleanup s_LayerTagManagerCallbacks(&LayerTagManager::StaticInitialize, &LayerTagManager::StaticDestroy);

const std::string& EmptyTagString()
{
    static const std::string s_Empty;
    return s_Empty;
}

void EnsureTables()
{
    if (gStringToTag == nullptr)
        LayerTagManager::StaticInitialize();
}

void LogTagMessage(const std::string& message)
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTagManager);
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLog, manager ? manager->GetInstanceID() : 0);
}
}

void LayerTagManager::StaticInitialize()
{
    if (gStringToTag)
        return;
    gStringToTag = NERIN_NEW(StringToNumber, kMemResource)();
    gTagToString = NERIN_NEW(NumberToString, kMemResource)();
    gStringToMask = NERIN_NEW(StringToNumber, kMemResource)();
}

void LayerTagManager::StaticDestroy()
{
    NERIN_DELETE(gStringToTag, kMemResource);
    NERIN_DELETE(gTagToString, kMemResource);
    NERIN_DELETE(gStringToMask, kMemResource);
    for (std::string& name : gMaskToString)
        name.clear();
}

void RegisterTag(uint32_t tag, const std::string& name)
{
    EnsureTables();
    if (!gStringToTag->insert(std::make_pair(name, tag)).second && !name.empty())
        LogTagMessage("Default GameObject Tag: " + name + " already registered");
    if (!gTagToString->insert(std::make_pair(tag, name)).second)
        LogTagMessage("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(uint32_t layer, const std::string& name)
{
    EnsureTables();
    if (layer >= kNumLayers)
        return;
    if (!gStringToMask->insert(std::make_pair(name, layer)).second && !name.empty())
        LogTagMessage("Default GameObject BitMask: " + name + " already registered");
    if (gMaskToString[layer].empty())
        gMaskToString[layer] = name;
    else
        LogTagMessage("Default GameObject BitMask for name: " + name + " already registered");
}

void RegisterDefaultTagsAndLayerMasks()
{
    EnsureTables();
    gStringToTag->clear();
    gTagToString->clear();
    gStringToMask->clear();
    for (std::string& name : gMaskToString)
        name.clear();

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
}

const std::string& TagToString(uint32_t tag)
{
    if (gTagToString == nullptr)
        return EmptyTagString();
    NumberToString::iterator it = gTagToString->find(tag);
    return it != gTagToString->end() ? it->second : EmptyTagString();
}

uint32_t StringToTag(const std::string& name)
{
    if (gStringToTag == nullptr)
        return ~0u;
    StringToNumber::iterator it = gStringToTag->find(name);
    return it != gStringToTag->end() ? it->second : ~0u;
}

const std::string& LayerToString(uint32_t layer)
{
    if (layer >= kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        return EmptyTagString();
    }
    return gMaskToString[layer];
}

uint32_t StringToLayer(const std::string& name)
{
    if (gStringToMask == nullptr)
        return ~0u;
    StringToNumber::iterator it = gStringToMask->find(name);
    return it != gStringToMask->end() ? it->second : ~0u;
}

uint32_t StringToLayerMask(const std::string& name)
{
    uint32_t layer = StringToLayer(name);
    return layer == ~0u ? 0u : 1u << (layer % 32);
}

const std::string& LayerMaskToString(uint32_t mask)
{
    if (mask == 0)
        return EmptyTagString();
    int highest = 31;
    while (((mask >> highest) & 1u) == 0)
        --highest;
    return gMaskToString[highest];
}

std::map<uint32_t, std::string> GetTags()
{
    std::map<uint32_t, std::string> tags;
    if (gTagToString)
        for (NumberToString::iterator it = gTagToString->begin(); it != gTagToString->end(); ++it)
            if (!it->second.empty())
                tags.insert(*it);
    return tags;
}

void CollectUserTagsForWriting(std::vector<NerinStr>& tags)
{
    tags.clear();
    if (gTagToString)
        for (NumberToString::iterator it = gTagToString->lower_bound(kUserTagFirst);
             it != gTagToString->end() && it->first <= kUserTagLast; ++it)
            tags.push_back(NerinStr(it->second.c_str()));
    if (tags.empty() || !tags.back().empty())
        tags.push_back(NerinStr());
}

void InstallLoadedTagsAndLayers(const std::vector<NerinStr>& tags, const NerinStr* layerNames)
{
    RegisterDefaultTagsAndLayerMasks();
    for (size_t i = 0; i < tags.size(); ++i)
        RegisterTag(kUserTagFirst + (uint32_t)i, std::string(tags[i].c_str(), tags[i].size()));
    // Layers 0-7 always keep their built-in names.
    for (int i = kFirstUserLayer; i < kNumLayers; ++i)
        RegisterLayer((uint32_t)i, std::string(layerNames[i].c_str(), layerNames[i].size()));
}

const char* GetLayerFieldName(int layer)
{
    static std::string s_Names[kNumLayers];
    if (layer < 0 || layer >= kNumLayers)
        return "";
    if (s_Names[layer].empty())
    {
        char buffer[32];
        snprintf(buffer, sizeof(buffer), layer < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", layer);
        s_Names[layer] = buffer;
    }
    return s_Names[layer].c_str();
}

TagManager* GetTagManager() { return static_cast<TagManager*>(GetManagerFromContext(ManagerContext::kTagManager)); }

NERIN_IMPLEMENT_CLASS(TagManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)
INSTANTIATE_TEMPLATE_TRANSFER(TagManager)
