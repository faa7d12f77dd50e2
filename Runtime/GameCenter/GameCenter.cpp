#include "Runtime/GameCenter/GameCenter.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "Runtime/GameCenter/GameCenterUnavailableBackend.h"
#include "Runtime/Images/ImageConversion.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace GameCenter
{
namespace
{
struct GcCallback
{
    const char* method;
    int argument;
};

std::recursive_mutex s_CallbackQueueMutex;
std::deque<GcCallback> s_CallbackQueue;

// The player-ID cache of achievements: empty until the player's achievements were first loaded.
std::mutex s_AchievementCacheMutex;
std::optional<std::map<std::string, GameCenterAchievement>> s_AchievementCache;
std::atomic<bool> s_ShowBanner{false};

IGameCenterBackend& Backend()
{
    static GameCenterUnavailableBackend s_None;
    IGameCenterBackend* backend = GetIGameCenterBackend();
    return backend != nullptr ? *backend : s_None;
}

// Attaches a service thread to the script runtime for one direct call.
class DirectCallScope
{
public:
    DirectCallScope()
    {
        if (!CurrentThreadIsMainThread() && GetIScriptingRuntime() != nullptr)
        {
            GetIScriptingRuntime()->AttachCurrentThread();
            m_Attached = true;
        }
    }
    ~DirectCallScope()
    {
        if (m_Attached && GetIScriptingRuntime() != nullptr)
            GetIScriptingRuntime()->DetachCurrentThread();
    }
    DirectCallScope(const DirectCallScope&) = delete;
    DirectCallScope& operator=(const DirectCallScope&) = delete;
    IGameCenterScripting* Scripts() const { return GetIGameCenterScripting(); }

private:
    bool m_Attached = false;
};

void SendDirect(const char* method, int argument)
{
    DirectCallScope scope;
    if (IGameCenterScripting* scripts = scope.Scripts())
        scripts->Call(method, argument);
}

void SendImage(const char* method, Texture2D* image, int index)
{
    DirectCallScope scope;
    if (IGameCenterScripting* scripts = scope.Scripts())
        scripts->CallWithImage(method, image, index);
}

void QueueUserListDone(bool friends)
{
    if (friends)
        TriggerCallbackOnMainThread("TriggerFriendsCallbackWrapper", 1);
    else
        TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
}

void ProcessUsers(const std::vector<GameCenterPlayer>& players, bool friends)
{
    const int count = int(players.size());
    {
        DirectCallScope scope;
        if (IGameCenterScripting* scripts = scope.Scripts())
        {
            scripts->Call(friends ? "ClearFriends" : "ClearUsers", count);
            for (int i = 0; i < count; ++i)
                scripts->CallWithUserProfile(friends ? "SetFriends" : "SetUser", PlayerToMono(players[size_t(i)]), i);
        }
    }
    if (count == 0)
    {
        QueueUserListDone(friends);
        return;
    }
    // Every list counts its own photos, so overlapping lists each end once all of theirs are in.
    auto pending = std::make_shared<std::atomic<int>>(count);
    for (int i = 0; i < count; ++i)
    {
        Backend().LoadPhoto(players[size_t(i)].playerID.value_or(std::string()),
                            [pending, friends, i](const GameCenterImage* image, const GameCenterError* error) {
                                SendImage(friends ? "SetFriendImage" : "SetUserImage", CreateUserImage(image, error), i);
                                if (pending->fetch_sub(1) == 1)
                                    QueueUserListDone(friends);
                            });
    }
}

void LoadUserList(const std::vector<std::string>* playerIDs, bool friends)
{
    if (playerIDs == nullptr)
    {
        QueueUserListDone(friends);
        return;
    }
    Backend().LoadPlayers(*playerIDs,
                          [friends](const std::vector<GameCenterPlayer>* players, const GameCenterError* error) {
                              if (error != nullptr || players == nullptr)
                              {
                                  printf_console("Error while loading user list\n");
                                  QueueUserListDone(friends);
                                  return;
                              }
                              ProcessUsers(*players, friends);
                          });
}

std::vector<GcScoreData> ScoresToMono(const std::vector<GameCenterScore>& scores)
{
    std::vector<GcScoreData> records(scores.size());
    for (size_t i = 0; i < scores.size(); ++i)
        GKScoreToMono(scores[i], records[i]);
    return records;
}

const char* ErrorText(const GameCenterError* error)
{
    return error != nullptr ? error->description.c_str() : "";
}
} // namespace

// ---- Records ----

void GKScoreToMono(const GameCenterScore& score, GcScoreData& record)
{
    const uint64_t bits = uint64_t(score.value);
    record.category = score.category;
    record.valueLow = int32_t(uint32_t(bits & 0xFFFFFFFFu));
    record.valueHigh = int32_t(uint32_t(bits >> 32));
    record.date = score.date;
    record.formattedValue = score.formattedValue;
    record.playerID = score.playerID;
    record.rank = score.rank;
}

GcUserProfileData PlayerToMono(const GameCenterPlayer& player)
{
    GcUserProfileData record;
    record.userName = player.alias;
    record.userID = player.playerID;
    record.isFriend = player.isFriend ? 1 : 0;
    return record;
}

GcAchievementData AchievementToMono(const GameCenterAchievement& achievement)
{
    GcAchievementData record;
    record.identifier = achievement.identifier;
    record.percentCompleted = achievement.percentComplete;
    record.completed = achievement.completed ? 1 : 0;
    record.hidden = achievement.hidden ? 1 : 0;
    record.lastReportedDate = achievement.lastReportedDate;
    return record;
}

GcAchievementDescriptionData AchievementDescriptionToMono(const GameCenterAchievementDescription& description)
{
    GcAchievementDescriptionData record;
    record.identifier = description.identifier;
    record.title = description.title;
    record.achievedDescription = description.achievedDescription;
    record.unachievedDescription = description.unachievedDescription;
    record.hidden = description.hidden ? 1 : 0;
    record.points = description.maximumPoints;
    return record;
}

// ---- Callback queue ----

void TriggerCallbackOnMainThread(const char* method, int argument)
{
    std::lock_guard<std::recursive_mutex> lock(s_CallbackQueueMutex);
    s_CallbackQueue.push_back(GcCallback{method, argument});
}

void TriggerCallbackOnMainThread(const char* method)
{
    TriggerCallbackOnMainThread(method, kNoArgument);
}

void ExecuteGameCenterCallbacks()
{
    std::lock_guard<std::recursive_mutex> lock(s_CallbackQueueMutex);
    if (s_CallbackQueue.empty())
        return;
    const GcCallback callback = s_CallbackQueue.front();
    // Removed before the call: a script that queues from inside it appends behind the rest.
    s_CallbackQueue.pop_front();
    if (callback.method == nullptr)
        return;
    if (IGameCenterScripting* scripts = GetIGameCenterScripting())
    {
        if (callback.argument == kNoArgument)
            scripts->Call(callback.method);
        else
            scripts->Call(callback.method, callback.argument);
    }
}

int CountQueuedGameCenterCallbacks()
{
    std::lock_guard<std::recursive_mutex> lock(s_CallbackQueueMutex);
    return int(s_CallbackQueue.size());
}

// ---- Images ----

Texture2D* CreateEmptyUserImage()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(76, 76, kTexFormatARGB32, 0, 1);
    return texture;
}

Texture2D* GCImageToTexture2D(const GameCenterImage& image)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture->InitTexture(image.width, image.height, kTexFormatARGB32, 0, 1))
        LoadMemoryBufferIntoTexture(*texture, image.png.data(), image.png.size(), kLoadImageUncompressed, false);
    return texture;
}

Texture2D* CreateUserImage(const GameCenterImage* image, const GameCenterError* error)
{
    if (error != nullptr)
    {
        printf_console("Failed to download image: %s\n", error->description.c_str());
        if (error->isServiceDomain && error->code == 3)
            printf_console("The user probably does not have a profile photo set up\n");
        if (image == nullptr)
            return CreateEmptyUserImage();
        printf_console("Using cached image\n");
    }
    // A request that gives neither picture nor error still gives scripts an image to show.
    if (image == nullptr)
        return CreateEmptyUserImage();
    return GCImageToTexture2D(*image);
}

// ---- Local user ----

GcLocalUser::GcLocalUser()
{
    SetGameCenterSupported();
}

namespace
{
std::atomic<GcLocalUser*> s_LocalUser{nullptr};
}

GcLocalUser& GcLocalUser::GetInstance()
{
    static GcLocalUser s_Instance;
    s_LocalUser.store(&s_Instance);
    return s_Instance;
}

void GcLocalUser::SetGameCenterSupported()
{
    m_Supported = Backend().IsSupported();
    if (!m_Supported)
        printf_console("Warning, GameCenter is not supported on this device\n");
}

bool GcLocalUser::GetAuthenticated() const
{
    return m_Supported && Backend().IsAuthenticated();
}

bool GcLocalUser::GetIsUnderage() const
{
    return m_Supported && Backend().IsUnderage();
}

std::string GcLocalUser::GetUserID() const
{
    return m_Supported ? Backend().GetLocalPlayer().playerID.value_or(std::string()) : std::string();
}

std::string GcLocalUser::GetUserName() const
{
    return m_Supported ? Backend().GetLocalPlayer().alias.value_or(std::string()) : std::string();
}

void GcLocalUser::SetUserImage(Texture2D* image)
{
    m_UserImageID = image != nullptr ? image->GetInstanceID() : 0;
}

Texture2D* GcLocalUser::GetUserImage()
{
    if (m_Supported && GetAuthenticated())
    {
        if (Texture2D* image = dynamic_cast<Texture2D*>(Object::IDToPointerThreadSafe(m_UserImageID)))
            return image;
    }
    Texture2D* placeholder = CreateEmptyUserImage();
    SetUserImage(placeholder);
    return placeholder;
}

void GcLocalUser::Authenticate()
{
    if (!m_Supported)
    {
        SendDirect("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (Backend().IsAuthenticated())
    {
        SendDirect("AuthenticateCallbackWrapper", 1);
        return;
    }
    Backend().Authenticate([this](const GameCenterError* error) {
        if (!Backend().IsAuthenticated())
        {
            printf_console("Failed to authenticate local user %s\n", ErrorText(error));
            TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 0);
            return;
        }
        printf_console("User authenticated (>iOS5)\n");
        Backend().LoadPhoto(std::string(), [this](const GameCenterImage* image, const GameCenterError* photoError) {
            SetUserImage(CreateUserImage(image, photoError));
            TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 1);
        });
    });
}

void GcLocalUser::LoadFriends()
{
    if (!m_Supported || !Backend().IsAuthenticated())
    {
        printf_console("Must authenticate first\n");
        SendDirect("FriendsCallbackWrapper", 0);
        return;
    }
    Backend().LoadFriendIDs([](const std::vector<std::string>* playerIDs, const GameCenterError*) {
        LoadUserList(playerIDs, true);
    });
}

void GcLocalUser::LoadUsers(const std::vector<std::string>& playerIDs)
{
    LoadUserList(&playerIDs, false);
}

// ---- Achievements ----

namespace
{
bool ReportCachedProgress(const std::string& identifier, double percent);

// Reports through the cache; the first report loads the player's achievements into it.
void ReportProgressOrLoadCache(const std::string& identifier, double percent)
{
    if (ReportCachedProgress(identifier, percent))
        return;
    Backend().LoadAchievements([identifier, percent](const std::vector<GameCenterAchievement>* achievements,
                                                     const GameCenterError* error) {
        if (error != nullptr || achievements == nullptr)
        {
            printf_console("Failed to populate achievement cache\n");
            TriggerCallbackOnMainThread("ProgressCallbackWrapper", 0);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache.emplace();
            for (const GameCenterAchievement& achievement : *achievements)
            {
                const std::string id = achievement.identifier.value_or(std::string());
                printf_console("Adding to cache %s - %f\n", id.c_str(), achievement.percentComplete);
                (*s_AchievementCache)[id] = achievement;
            }
        }
        ReportProgressOrLoadCache(identifier, percent);
    });
}

// False without a cache. The lock is released before reporting: the service may complete on this
// thread.
bool ReportCachedProgress(const std::string& identifier, double percent)
{
    GameCenterAchievement toReport;
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        if (!s_AchievementCache.has_value())
            return false;
        std::map<std::string, GameCenterAchievement>& cache = *s_AchievementCache;
        printf_console("Looking for %s, cache count is %d\n", identifier.c_str(), int(cache.size()));
        auto found = cache.find(identifier);
        if (found != cache.end())
        {
            if (found->second.percentComplete >= 100.0 || found->second.percentComplete >= percent)
            {
                printf_console("Already reported %s\n", identifier.c_str());
                TriggerCallbackOnMainThread("ProgressCallbackWrapper", 0);
                return true;
            }
            found->second.percentComplete = percent;
        }
        else
        {
            GameCenterAchievement created;
            created.identifier = identifier;
            created.percentComplete = percent;
            created.showsCompletionBanner = s_ShowBanner.load();
            found = cache.emplace(identifier, created).first;
        }
        toReport = found->second;
    }
    printf_console("Reporting achievement %s, with %f\n", identifier.c_str(), toReport.percentComplete);
    Backend().ReportAchievement(toReport, [](const GameCenterError* error) {
        TriggerCallbackOnMainThread("ProgressCallbackWrapper", error == nullptr ? 1 : 0);
    });
    return true;
}
} // namespace

void GcAchievement::ShowDefaultAchievementBanner(bool show)
{
    s_ShowBanner = show;
}

void GcAchievement::ResetAllAchievements()
{
    Backend().ResetAchievements([](const GameCenterError* error) {
        TriggerCallbackOnMainThread("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
    });
}

void GcAchievement::LoadAchievements()
{
    Backend().LoadAchievements([](const std::vector<GameCenterAchievement>* achievements, const GameCenterError* error) {
        std::vector<GcAchievementData> loaded;
        if (error != nullptr || achievements == nullptr)
        {
            printf_console("Failed to load achievements %s\n", ErrorText(error));
        }
        else
        {
            printf_console("Achievements loaded %d\n", int(achievements->size()));
            std::map<std::string, GameCenterAchievement> cache;
            for (size_t i = 0; i < achievements->size(); ++i)
            {
                const GameCenterAchievement& achievement = (*achievements)[i];
                const std::string id = achievement.identifier.value_or(std::string());
                printf_console("Nr %d: %s - %d - %d\n", int(i), id.c_str(), int(achievement.completed),
                               int(achievement.lastReportedDate));
                cache[id] = achievement;
            }
            for (const GameCenterAchievement& achievement : *achievements)
                loaded.push_back(AchievementToMono(achievement));
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache = std::move(cache);
        }
        DirectCallScope scope;
        if (IGameCenterScripting* scripts = scope.Scripts())
            scripts->CallWithAchievements("AchievementCallbackWrapper", loaded);
    });
}

void GcAchievement::ReportProgress(const std::string& identifier, double percent)
{
    ReportProgressOrLoadCache(identifier, percent);
}

void GcAchievementDescription::LoadAchievementDescriptions()
{
    Backend().LoadAchievementDescriptions([](const std::vector<GameCenterAchievementDescription>* descriptions,
                                             const GameCenterError* error) {
        if (error != nullptr || descriptions == nullptr)
        {
            printf_console("Failed to load achievement descriptions %s\n", ErrorText(error));
            TriggerCallbackOnMainThread("ClearAchievementDescriptions", 0);
            TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
            return;
        }
        const int count = int(descriptions->size());
        {
            DirectCallScope scope;
            if (IGameCenterScripting* scripts = scope.Scripts())
            {
                scripts->Call("ClearAchievementDescriptions", count);
                for (int i = 0; i < count; ++i)
                    scripts->CallWithAchievementDescription("SetAchievementDescription",
                                                            AchievementDescriptionToMono((*descriptions)[size_t(i)]), i);
            }
        }
        if (count == 0)
        {
            printf_console("Achievement description loading was successful but none were returned\n");
            TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
            return;
        }
        auto pending = std::make_shared<std::atomic<int>>(count);
        for (int i = 0; i < count; ++i)
        {
            Backend().LoadAchievementImage(
                (*descriptions)[size_t(i)].identifier.value_or(std::string()),
                [pending, i](const GameCenterImage* image, const GameCenterError* imageError) {
                    if (imageError != nullptr || image == nullptr)
                        printf_console("Failed to load achievement image nr %d\n", i);
                    else
                        SendImage("SetAchievementDescriptionImage", GCImageToTexture2D(*image), i);
                    if (pending->fetch_sub(1) == 1)
                        TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
                });
        }
    });
}

void GcAchievementDescription::ShowAchievementsUI()
{
    Backend().ShowAchievementsView();
}

// ---- Scores and leaderboards ----

namespace
{
// Shared with the completion of a load, which may outlive the leaderboard object.
struct LeaderboardTarget
{
    std::mutex mutex;
    GameCenterManagedObject managedSelf = 0;
    std::atomic<bool> loading{false};
};

void PerformLoadScores(const GameCenterLeaderboardQuery& query, std::shared_ptr<LeaderboardTarget> target,
                       bool leaderboard)
{
    if (target)
        target->loading = true;
    Backend().LoadScores(query, [target, leaderboard](const GameCenterLeaderboardResult* result,
                                                      const GameCenterError* error) {
        DirectCallScope scope;
        IGameCenterScripting* scripts = scope.Scripts();
        if (target)
            target->loading = false;
        if (error != nullptr || result == nullptr)
        {
            printf_console("Failed to load scores %s\n", ErrorText(error));
            if (leaderboard)
                TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 0);
            else if (scripts != nullptr)
                scripts->CallWithScores("ScoreLoaderCallbackWrapper", std::vector<GcScoreData>());
            return;
        }
        for (size_t i = 0; i < result->scores.size(); ++i)
        {
            const GameCenterScore& score = result->scores[i];
            printf_console("Nr %d: %s - %s - %d\n", int(i), score.playerID.value_or(std::string()).c_str(),
                           score.formattedValue.value_or(std::string()).c_str(), int(score.date));
        }
        if (!leaderboard)
        {
            if (scripts != nullptr)
                scripts->CallWithScores("ScoreLoaderCallbackWrapper", ScoresToMono(result->scores));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(target->mutex);
            if (scripts != nullptr && target->managedSelf != 0)
            {
                scripts->SetScores(target->managedSelf, ScoresToMono(result->scores));
                if (result->localPlayerScore.has_value())
                {
                    GcScoreData local;
                    GKScoreToMono(*result->localPlayerScore, local);
                    scripts->SetLocalScore(target->managedSelf, local);
                }
                else
                    printf_console("No local player score found\n");
                scripts->SetMaxRange(target->managedSelf, result->maxRange);
                scripts->SetTitle(target->managedSelf, result->title);
            }
        }
        TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 1);
    });
}
} // namespace

void GcScore::ReportScore(int64_t value, const std::string& category)
{
    Backend().ReportScore(value, category, [](const GameCenterError* error) {
        TriggerCallbackOnMainThread("ScoreCallbackWrapper", error == nullptr ? 1 : 0);
    });
}

void GcScore::LoadScores(const std::string& category)
{
    GameCenterLeaderboardQuery query;
    query.category = category;
    query.timeScope = 2;
    query.rangeStart = 1;
    query.rangeLength = 1;
    PerformLoadScores(query, nullptr, false);
}

struct GcLeaderboard::State
{
    bool created = false;
    GameCenterLeaderboardQuery query;
    std::shared_ptr<LeaderboardTarget> target = std::make_shared<LeaderboardTarget>();
};

GcLeaderboard::~GcLeaderboard()
{
    if (m_State != nullptr)
    {
        {
            std::lock_guard<std::mutex> lock(m_State->target->mutex);
            m_State->target->managedSelf = 0;
        }
        delete m_State;
    }
    if (m_ManagedSelf != 0)
        if (IGameCenterScripting* scripts = GetIGameCenterScripting())
            scripts->ReleaseObject(m_ManagedSelf);
}

void GcLeaderboard::RegisterManagedSelf(GameCenterManagedObject managedSelf)
{
    m_ManagedSelf = managedSelf;
    if (m_State != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_State->target->mutex);
        m_State->target->managedSelf = managedSelf;
    }
}

void GcLeaderboard::Create()
{
    Create(std::vector<std::string>());
}

void GcLeaderboard::Create(const std::vector<std::string>& playerIDs)
{
    if (m_State == nullptr)
        m_State = new State();
    m_State->created = true;
    m_State->query.playerIDs = playerIDs;
    std::lock_guard<std::mutex> lock(m_State->target->mutex);
    m_State->target->managedSelf = m_ManagedSelf;
}

bool GcLeaderboard::Loading() const
{
    return m_State != nullptr && m_State->target->loading.load();
}

void GcLeaderboard::LoadScores(const std::string& category, int rangeStart, int rangeLength, int playerScope,
                               int timeScope)
{
    if (m_State == nullptr)
        Create();
    m_State->query.category = category;
    m_State->query.timeScope = timeScope;
    m_State->query.playerScope = playerScope;
    m_State->query.rangeStart = rangeStart;
    m_State->query.rangeLength = rangeLength;
    PerformLoadScores(m_State->query, m_State->target, true);
}

void GcLeaderboard::ShowLeaderboardUI()
{
    Backend().ShowLeaderboardView(std::nullopt, 2);
}

void GcLeaderboard::ShowLeaderboardUI(const std::string& category, int timeScope)
{
    Backend().ShowLeaderboardView(category, timeScope);
}

void CleanupGameCenter()
{
    {
        std::lock_guard<std::recursive_mutex> lock(s_CallbackQueueMutex);
        s_CallbackQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        s_AchievementCache.reset();
    }
    s_ShowBanner = false;
    // Without asking the service when nobody used Game Center.
    if (GcLocalUser* user = s_LocalUser.load())
        user->SetUserImage(nullptr);
}
} // namespace GameCenter
