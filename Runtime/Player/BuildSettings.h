#pragma once
// BuildSettings: what the build itself is. The ordered scene list (scene 0 lives in "mainData", scene k
// in "level<k-1>"), the version of the authoring tool that made the content, the serialization hash of
// each engine class the content was built against, and three build-wide switches read directly by their
// users. Loaded once from "mainData" (manager-context slot 11) and only read afterwards. Main thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

class BuildSettings : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(BuildSettings)
public:
    // (class ID, hash) in ascending class-ID order, as stored.
    typedef std::vector<std::pair<int32_t, uint32_t>> ClassHashes;
    enum { kUnusedFlagCount = 11 };

    BuildSettings(MemLabelId label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Builds levelPathNames and the numeric version.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // Data file of scene `index`; empty when out of range.
    std::string GetLevelPathName(int index) const;
    // Data file of the scene with that short name; empty when there is none.
    std::string GetLevelPathName(const std::string& name) const;
    // Last path component of the scene path without its extension; empty when out of range.
    std::string GetLevelName(int index) const;
    // First scene whose short name equals `name` ignoring ASCII case; -1 when none.
    int GetLevelIndex(const std::string& name) const;
    // As GetLevelIndex, logging an error when the scene is not in the build.
    int GetLevelIndexChecked(const std::string& name) const;
    int GetLevelCount() const { return (int)levels.size(); }
    // The stored hash of the class; 0 when the class is not in the table.
    uint32_t GetHashOfClass(int classID) const;

    std::vector<std::string> levels;
    std::vector<std::string> levelPathNames;
    bool m_UnusedFlags[kUnusedFlagCount];
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    std::string m_Version;
    std::string m_UnusedText;
    ClassHashes runtimeClassHashes;
    int32_t m_NumericVersion;
};

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    static const char* const kUnusedFlagNames[kUnusedFlagCount] = {
        "unusedFlag0", "unusedFlag1", "unusedFlag2", "unusedFlag3", "unusedFlag4", "unusedFlag5",
        "unusedFlag6", "unusedFlag7", "unusedFlag8", "unusedFlag9", "unusedFlag10"};
    for (int i = 0; i < kUnusedFlagCount; ++i)
        transfer.Transfer(m_UnusedFlags[i], kUnusedFlagNames[i]);
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_UnusedText, "unusedText");
    transfer.Align();
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
}

// The manager in context slot 11 (once "mainData" is loaded); the Ptr form is null before.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
void RegisterClass_BuildSettings();
