#pragma once
// The service that knows the local player, other players, achievements and leaderboards. The native
// half of the scripts' Game Center classes (GameCenter.h) drives it; a platform installs its back end on
// EngineEvent::InstallServices. While none is installed, Game Center counts as unsupported: every
// operation takes its failure path at once.
//
// Completion functions may run on any thread, also before the call returns, and run exactly once.
// Values handed to them are borrowed for the duration of the call. A string that the service does not
// have is an empty optional (the managed records then get a null string).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Utilities/ServiceSlot.h"

struct GameCenterError
{
    // The service's own error domain; other errors come from below it (the network, the system).
    bool isServiceDomain = false;
    int code = 0;
    std::string description;
};

// A photo or achievement image: its size in whole points and the picture as PNG bytes.
struct GameCenterImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> png;
};

struct GameCenterPlayer
{
    std::optional<std::string> playerID;
    std::optional<std::string> alias;
    bool isFriend = false;
};

struct GameCenterAchievement
{
    std::optional<std::string> identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    int32_t lastReportedDate = 0; // whole seconds since 1970
    bool showsCompletionBanner = false;
};

struct GameCenterAchievementDescription
{
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> achievedDescription;
    std::optional<std::string> unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
};

struct GameCenterScore
{
    std::optional<std::string> category;
    int64_t value = 0;
    int32_t date = 0; // whole seconds since 1970
    std::optional<std::string> formattedValue;
    std::optional<std::string> playerID;
    int32_t rank = 0;
};

// What one load of a leaderboard's scores asks for. Scopes are the service's numbers (time scope 2 is
// all time); an empty player list means every player.
struct GameCenterLeaderboardQuery
{
    std::optional<std::string> category;
    std::vector<std::string> playerIDs;
    int timeScope = 2;
    int playerScope = 0;
    int rangeStart = 1;
    int rangeLength = 10;
};

struct GameCenterLeaderboardResult
{
    std::vector<GameCenterScore> scores;
    std::optional<GameCenterScore> localPlayerScore;
    uint32_t maxRange = 0;
    std::optional<std::string> title;
};

class IGameCenterBackend
{
public:
    typedef std::function<void(const GameCenterError* error)> Completion;
    typedef std::function<void(const std::vector<std::string>* playerIDs, const GameCenterError* error)> IDsCompletion;
    typedef std::function<void(const std::vector<GameCenterPlayer>* players, const GameCenterError* error)> PlayersCompletion;
    typedef std::function<void(const GameCenterImage* image, const GameCenterError* error)> ImageCompletion;
    typedef std::function<void(const std::vector<GameCenterAchievementDescription>* descriptions,
                               const GameCenterError* error)>
        DescriptionsCompletion;
    typedef std::function<void(const std::vector<GameCenterAchievement>* achievements, const GameCenterError* error)>
        AchievementsCompletion;
    typedef std::function<void(const GameCenterLeaderboardResult* result, const GameCenterError* error)> ScoresCompletion;

    virtual ~IGameCenterBackend() {}

    // Whether the service exists on this system; the rest is only asked when it does.
    virtual bool IsSupported() = 0;
    virtual bool IsAuthenticated() = 0;
    virtual bool IsUnderage() = 0;
    virtual GameCenterPlayer GetLocalPlayer() = 0;

    // Completes once the service has decided; IsAuthenticated tells the outcome.
    virtual void Authenticate(Completion done) = 0;
    // The local player's friends: null IDs with an error.
    virtual void LoadFriendIDs(IDsCompletion done) = 0;
    virtual void LoadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion done) = 0;
    // The small photo of a player (the local player for an empty ID).
    virtual void LoadPhoto(const std::string& playerID, ImageCompletion done) = 0;

    virtual void LoadAchievementDescriptions(DescriptionsCompletion done) = 0;
    virtual void LoadAchievementImage(const std::string& identifier, ImageCompletion done) = 0;
    virtual void LoadAchievements(AchievementsCompletion done) = 0;
    virtual void ResetAchievements(Completion done) = 0;
    virtual void ReportAchievement(const GameCenterAchievement& achievement, Completion done) = 0;
    virtual void ReportScore(int64_t value, const std::string& category, Completion done) = 0;
    virtual void LoadScores(const GameCenterLeaderboardQuery& query, ScoresCompletion done) = 0;

    // The service's own views over the player window; false when nothing could be shown.
    virtual bool ShowAchievementsView() = 0;
    virtual bool ShowLeaderboardView(const std::optional<std::string>& category, int timeScope) = 0;
};

NERIN_SERVICE_ACCESSORS(IGameCenterBackend);
