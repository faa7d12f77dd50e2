#pragma once
// The managed side of Game Center results: static methods of the scripts' GameCenterPlatform class,
// called by name, and the methods of a script's leaderboard object. The script runtime's implementation
// (GameCenterMonoScripting) builds the managed records; while none is installed results reach no
// script. Calls come on the main thread or on a service thread that the caller has attached to the
// script runtime.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Utilities/ServiceSlot.h"

class Texture2D;

// A script object kept alive by the receiver; 0 is none.
typedef uintptr_t GameCenterManagedObject;

namespace GameCenter
{
// The managed value records, field for field in the managed order. An empty string optional is a
// null managed string.
struct GcUserProfileData
{
    std::optional<std::string> userName;
    std::optional<std::string> userID;
    int32_t isFriend = 0;
};

struct GcAchievementData
{
    std::optional<std::string> identifier;
    double percentCompleted = 0.0;
    int32_t completed = 0;
    int32_t hidden = 0;
    int32_t lastReportedDate = 0;
};

// The image reference between title and achieved description stays null; images follow separately.
struct GcAchievementDescriptionData
{
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> achievedDescription;
    std::optional<std::string> unachievedDescription;
    int32_t hidden = 0;
    int32_t points = 0;
};

// The 64-bit score split into its low and high 32 bits.
struct GcScoreData
{
    std::optional<std::string> category;
    int32_t valueLow = 0;
    int32_t valueHigh = 0;
    int32_t date = 0;
    std::optional<std::string> formattedValue;
    std::optional<std::string> playerID;
    int32_t rank = 0;
};
} // namespace GameCenter

class IGameCenterScripting
{
public:
    virtual ~IGameCenterScripting() {}

    // Static methods of GameCenterPlatform by name.
    virtual void Call(const char* method) = 0;
    virtual void Call(const char* method, int argument) = 0;
    // Texture null sends a null reference.
    virtual void CallWithImage(const char* method, Texture2D* image, int index) = 0;
    virtual void CallWithUserProfile(const char* method, const GameCenter::GcUserProfileData& record, int index) = 0;
    virtual void CallWithAchievementDescription(const char* method,
                                                const GameCenter::GcAchievementDescriptionData& record, int index) = 0;
    virtual void CallWithAchievements(const char* method, const std::vector<GameCenter::GcAchievementData>& records) = 0;
    virtual void CallWithScores(const char* method, const std::vector<GameCenter::GcScoreData>& records) = 0;

    // Methods of a managed leaderboard object.
    virtual void SetScores(GameCenterManagedObject leaderboard, const std::vector<GameCenter::GcScoreData>& records) = 0;
    virtual void SetLocalScore(GameCenterManagedObject leaderboard, const GameCenter::GcScoreData& record) = 0;
    virtual void SetMaxRange(GameCenterManagedObject leaderboard, uint32_t maxRange) = 0;
    virtual void SetTitle(GameCenterManagedObject leaderboard, const std::optional<std::string>& title) = 0;
    // Lets go of a leaderboard object that the scripts handed over (RegisterManagedSelf).
    virtual void ReleaseObject(GameCenterManagedObject object) = 0;
};

NERIN_SERVICE_ACCESSORS(IGameCenterScripting);
