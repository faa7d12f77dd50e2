#pragma once
// The native half of the scripts' Game Center classes: the local player and other players,
// achievements, scores and leaderboards over the installed IGameCenterBackend, with results returned
// to the managed GameCenterPlatform class through IGameCenterScripting.
//
// Results that scripts need at once (lists, records, images) are sent directly from the thread the
// service completes on, attached to the script runtime for the call; completion signals go through a
// queue of which the main thread runs the oldest entry once per frame (ExecuteGameCenterCallbacks), so
// a burst of signals reaches scripts on successive frames. The queue lock is recursive: a script may
// start another operation from inside a callback. Each request counts its own pending images, and the
// achievement cache is guarded by its own lock, so overlapping requests do not disturb each other.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/GameCenter/IGameCenterBackend.h"
#include "Runtime/GameCenter/IGameCenterScripting.h"

class Texture2D;

namespace GameCenter
{
// The argument of a queued callback that takes none.
const int kNoArgument = -1000;

class GcLocalUser
{
public:
    // Created on first use; checks whether the service exists.
    static GcLocalUser& GetInstance();
    // Asks the back end again; prints the warning when there is no service.
    void SetGameCenterSupported();
    bool GetAuthenticated() const;
    bool GetIsUnderage() const;
    // Empty when unsupported or unknown.
    std::string GetUserID() const;
    std::string GetUserName() const;
    // The photo once loaded; otherwise a new placeholder, which becomes the stored image.
    Texture2D* GetUserImage();
    void Authenticate();
    void LoadFriends();
    void LoadUsers(const std::vector<std::string>& playerIDs);
    bool IsGameCenterSupported() const { return m_Supported; }

    // Main thread or a service thread; the image belongs to the object model.
    void SetUserImage(Texture2D* image);

private:
    GcLocalUser();
    bool m_Supported = false;
    // Written by the photo handler on a service thread.
    std::atomic<int> m_UserImageID{0};
};

// Queues a callback of GameCenterPlatform for the main thread (any thread).
void TriggerCallbackOnMainThread(const char* method, int argument);
void TriggerCallbackOnMainThread(const char* method);
// Runs the oldest queued callback, if any (main thread, once per frame).
void ExecuteGameCenterCallbacks();
int CountQueuedGameCenterCallbacks();

// Images from the service: with an error a placeholder unless the service still handed a picture.
Texture2D* CreateUserImage(const GameCenterImage* image, const GameCenterError* error);
// A texture of the image's size holding the decoded picture; null when it cannot be made.
Texture2D* GCImageToTexture2D(const GameCenterImage& image);
// A new 76 x 76 ARGB32 texture without pixels.
Texture2D* CreateEmptyUserImage();

namespace GcAchievement
{
void ShowDefaultAchievementBanner(bool show);
void ResetAllAchievements();
void LoadAchievements();
void ReportProgress(const std::string& identifier, double percent);
} // namespace GcAchievement

namespace GcAchievementDescription
{
void LoadAchievementDescriptions();
void ShowAchievementsUI();
} // namespace GcAchievementDescription

namespace GcScore
{
void ReportScore(int64_t value, const std::string& category);
// The best all-time score of the category reaches "ScoreLoaderCallbackWrapper".
void LoadScores(const std::string& category);
} // namespace GcScore

// One leaderboard paired with the script object that receives its scores.
class GcLeaderboard
{
public:
    GcLeaderboard() = default;
    ~GcLeaderboard();
    GcLeaderboard(const GcLeaderboard&) = delete;
    GcLeaderboard& operator=(const GcLeaderboard&) = delete;

    void RegisterManagedSelf(GameCenterManagedObject managedSelf);
    void Create();
    void Create(const std::vector<std::string>& playerIDs);
    bool Loading() const;
    void LoadScores(const std::string& category, int rangeStart, int rangeLength, int playerScope, int timeScope);
    void ShowLeaderboardUI();
    void ShowLeaderboardUI(const std::string& category, int timeScope);

private:
    struct State;
    State* m_State = nullptr;
    GameCenterManagedObject m_ManagedSelf = 0;
};

// The managed records of the service's values.
void GKScoreToMono(const GameCenterScore& score, GcScoreData& record);
GcUserProfileData PlayerToMono(const GameCenterPlayer& player);
GcAchievementData AchievementToMono(const GameCenterAchievement& achievement);
GcAchievementDescriptionData AchievementDescriptionToMono(const GameCenterAchievementDescription& description);

// Forgets queued callbacks, the achievement cache and the stored user image (quit and tests).
void CleanupGameCenter();
} // namespace GameCenter
