#pragma once
// Tags and layers. A tag is a number naming a category (0-7 built in, the game's own from 20000); a layer
// is an index 0-31 (0-7 built in, 8-31 the game's). The process-wide tables map both ways between numbers
// and names; names compare as byte strings. The TagManager (manager-context slot 2) stores the game's tags
// and layer names in "mainData" and installs them into the tables when it is read. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/NerinString.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

enum
{
    kUserTagFirst = 20000,
    kUserTagLast = 30000,
    kFirstUserLayer = 8,
    kNumLayers = 32
};

// Enter a pair into the tables; a duplicate never replaces the first entry and is logged.
void RegisterTag(uint32_t tag, const std::string& name);
void RegisterLayer(uint32_t layer, const std::string& name);
// Empties the tables, then registers the built-in tags and layers.
void RegisterDefaultTagsAndLayerMasks();

// Empty string for a number without a name.
const std::string& TagToString(uint32_t tag);
// -1 (all bits set) for a name that is not registered.
uint32_t StringToTag(const std::string& name);
// Logs "Layer index out of bounds" for a layer above 31.
const std::string& LayerToString(uint32_t layer);
uint32_t StringToLayer(const std::string& name);
// 1 << layer, or 0 for an unknown name.
uint32_t StringToLayerMask(const std::string& name);
// Name of the layer of the highest set bit; empty for 0.
const std::string& LayerMaskToString(uint32_t mask);
// Every tag whose name is not empty.
std::map<uint32_t, std::string> GetTags();
inline int GetDefaultLayer() { return 0; }

// The game's tag list as stored: tags 20000..30000 in order, ending with one empty name.
void CollectUserTagsForWriting(std::vector<NerinStr>& tags);
// Replaces the tables: built-in defaults, then the stored tags, then user layers 8-31.
void InstallLoadedTagsAndLayers(const std::vector<NerinStr>& tags, const NerinStr* layerNames);
// Field names of the 32 layer entries ("Builtin Layer %d", "User Layer %d").
const char* GetLayerFieldName(int layer);

struct LayerTagManager
{
    static void StaticInitialize();
    static void StaticDestroy();
};

class TagManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(TagManager)
public:
    TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~TagManager() override {}

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    virtual void Update() {}
};

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        std::vector<NerinStr> tags;
        CollectUserTagsForWriting(tags);
        NerinStr layers[kNumLayers];
        for (int i = 0; i < kNumLayers; ++i)
            layers[i] = NerinStr(LayerToString((uint32_t)i).c_str());

        transfer.Transfer(tags, "tags", TransferMetaFlags(0x800));
        for (int i = 0; i < kNumLayers; ++i)
            transfer.Transfer(layers[i], GetLayerFieldName(i), i < kFirstUserLayer ? kNotEditableMask : kNoTransferFlags);

        if (TransferFunction::IsReading())
            InstallLoadedTagsAndLayers(tags, layers);
    }
}

// The manager in context slot 2; null before it is loaded.
TagManager* GetTagManager();
void RegisterClass_TagManager();
