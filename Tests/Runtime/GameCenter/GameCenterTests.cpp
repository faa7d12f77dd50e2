// Game Center's native half over a back end that completes on its own threads (as the service does) and
// a receiver that records what reaches scripts: the unavailable back end's answers, the one-per-frame
// callback queue, user lists with their photos (also two lists at once), the achievement cache, the
// score split and the order of a leaderboard load. The cache is also driven from two threads at once, for
// the ThreadSanitizer pass of CI.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/GameCenter/GameCenterUnavailableBackend.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageConversion.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const auto* const s_GameCenterEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kTexturesModule}));

// Records every call as one line of text.
class RecordingScripts : public IGameCenterScripting
{
public:
    void Call(const char* method) override { Add(method); }
    void Call(const char* method, int argument) override { Add(std::string(method) + " " + std::to_string(argument)); }
    void CallWithImage(const char* method, Texture2D* image, int index) override
    {
        std::string size = "null";
        if (image != nullptr)
        {
            size = std::to_string(image->GetDataWidth()) + "x" + std::to_string(image->GetDataHeight());
            if (image->GetTextureFormat() != kTexFormatARGB32)
                size += " format " + std::to_string(image->GetTextureFormat());
        }
        Add(std::string(method) + " " + size + " " + std::to_string(index));
    }
    void CallWithUserProfile(const char* method, const GameCenter::GcUserProfileData& record, int index) override
    {
        Add(std::string(method) + " " + record.userID.value_or("(null)") + " " + record.userName.value_or("(null)") +
            " " + std::to_string(record.isFriend) + " " + std::to_string(index));
    }
    void CallWithAchievementDescription(const char* method, const GameCenter::GcAchievementDescriptionData& record,
                                        int index) override
    {
        Add(std::string(method) + " " + record.identifier.value_or("(null)") + " " + std::to_string(index));
    }
    void CallWithAchievements(const char* method, const std::vector<GameCenter::GcAchievementData>& records) override
    {
        Add(std::string(method) + " [" + std::to_string(records.size()) + "]");
    }
    void CallWithScores(const char* method, const std::vector<GameCenter::GcScoreData>& records) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        scores = records;
        m_Lines.push_back(std::string(method) + " [" + std::to_string(records.size()) + "]");
    }
    void SetScores(GameCenterManagedObject, const std::vector<GameCenter::GcScoreData>& records) override
    {
        // The queue is counted before this lock is taken: the main thread takes the two the other way.
        const int queued = GameCenter::CountQueuedGameCenterCallbacks();
        std::lock_guard<std::mutex> lock(m_Mutex);
        scores = records;
        m_Lines.push_back("SetScores [" + std::to_string(records.size()) + "] queued " + std::to_string(queued));
    }
    void SetLocalScore(GameCenterManagedObject, const GameCenter::GcScoreData& record) override
    {
        Add("SetLocalScore " + record.playerID.value_or("(null)"));
    }
    void SetMaxRange(GameCenterManagedObject, uint32_t maxRange) override { Add("SetMaxRange " + std::to_string(maxRange)); }
    void SetTitle(GameCenterManagedObject, const std::optional<std::string>& title) override
    {
        Add("SetTitle " + title.value_or("(null)") + " queued " +
            std::to_string(GameCenter::CountQueuedGameCenterCallbacks()));
    }
    void ReleaseObject(GameCenterManagedObject) override {}

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.clear();
    }
    std::vector<GameCenter::GcScoreData> scores;

private:
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(line);
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

// Runs completions on an engine thread each, or holds photo completions until the test releases them.
class MockBackend : public IGameCenterBackend
{
public:
    ~MockBackend() override { Join(); }

    bool IsSupported() override { return true; }
    bool IsAuthenticated() override { return authenticated; }
    bool IsUnderage() override { return false; }
    GameCenterPlayer GetLocalPlayer() override { return localPlayer; }

    void Authenticate(Completion done) override
    {
        authenticated = authenticateSucceeds;
        OnThread([done] { done(nullptr); });
    }
    void LoadFriendIDs(IDsCompletion done) override
    {
        OnThread([this, done] { done(friendIDs ? &*friendIDs : nullptr, nullptr); });
    }
    void LoadPlayers(const std::vector<std::string>& ids, PlayersCompletion done) override
    {
        std::vector<GameCenterPlayer> found;
        for (const std::string& id : ids)
        {
            GameCenterPlayer player;
            player.playerID = id;
            player.alias = "alias-" + id;
            player.isFriend = friendIDs.has_value();
            found.push_back(player);
        }
        OnThread([found, done] { done(&found, nullptr); });
    }
    void LoadPhoto(const std::string& playerID, ImageCompletion done) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_HeldPhotos[playerID] = done;
        if (!holdPhotos)
            ReleasePhotoLocked(playerID);
    }
    void LoadAchievementDescriptions(DescriptionsCompletion done) override
    {
        const GameCenterError error{true, 1, "offline"};
        OnThread([done, error] { done(nullptr, &error); });
    }
    void LoadAchievementImage(const std::string&, ImageCompletion done) override { done(nullptr, nullptr); }
    void LoadAchievements(AchievementsCompletion done) override
    {
        ++achievementLoads;
        OnThread([this, done] { done(&achievements, nullptr); });
    }
    void ResetAchievements(Completion done) override { OnThread([done] { done(nullptr); }); }
    void ReportAchievement(const GameCenterAchievement& achievement, Completion done) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            reported.push_back(achievement);
        }
        OnThread([done] { done(nullptr); });
    }
    void ReportScore(int64_t, const std::string&, Completion done) override { OnThread([done] { done(nullptr); }); }
    void LoadScores(const GameCenterLeaderboardQuery& query, ScoresCompletion done) override
    {
        lastQuery = query;
        OnThread([this, done] { done(&leaderboard, nullptr); });
    }
    bool ShowAchievementsView() override { return false; }
    bool ShowLeaderboardView(const std::optional<std::string>&, int) override { return false; }

    void ReleasePhoto(const std::string& playerID)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ReleasePhotoLocked(playerID);
    }
    void Join()
    {
        for (;;)
        {
            std::unique_ptr<Job> job;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Jobs.empty())
                    return;
                job = std::move(m_Jobs.front());
                m_Jobs.erase(m_Jobs.begin());
            }
            job->thread.WaitForExit(false);
        }
    }

    bool authenticated = false;
    bool authenticateSucceeds = true;
    bool holdPhotos = false;
    GameCenterPlayer localPlayer;
    std::optional<std::vector<std::string>> friendIDs;
    std::map<std::string, GameCenterError> photoErrors;
    std::vector<GameCenterAchievement> achievements;
    std::vector<GameCenterAchievement> reported;
    std::atomic<int> achievementLoads{0};
    GameCenterLeaderboardResult leaderboard;
    GameCenterLeaderboardQuery lastQuery;

private:
    struct Job
    {
        Thread thread;
        std::function<void()> work;
    };
    static void* RunJob(void* userData)
    {
        static_cast<Job*>(userData)->work();
        return nullptr;
    }
    void OnThread(std::function<void()> work)
    {
        auto job = std::make_unique<Job>();
        job->work = std::move(work);
        job->thread.Run(&RunJob, job.get());
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Jobs.push_back(std::move(job));
    }
    void ReleasePhotoLocked(const std::string& playerID)
    {
        ImageCompletion done = m_HeldPhotos[playerID];
        m_HeldPhotos.erase(playerID);
        auto error = photoErrors.find(playerID);
        if (error != photoErrors.end())
        {
            const GameCenterError copy = error->second;
            OnThreadLocked([done, copy] { done(nullptr, &copy); });
            return;
        }
        // Each player's photo has its own size, so tests can tell whose image arrived.
        const int size = 8 + int(playerID.size()) * 4 + (playerID.empty() ? 0 : playerID[0] - 'a');
        Image pixels(size, size, kTexFormatRGBA32);
        dynamic_array<uint8_t> png;
        ConvertImageToPNGBuffer(pixels, png);
        GameCenterImage image;
        image.width = size;
        image.height = size;
        image.png.assign(png.begin(), png.end());
        OnThreadLocked([done, image] { done(&image, nullptr); });
    }
    void OnThreadLocked(std::function<void()> work)
    {
        auto job = std::make_unique<Job>();
        job->work = std::move(work);
        job->thread.Run(&RunJob, job.get());
        m_Jobs.push_back(std::move(job));
    }

    std::mutex m_Mutex;
    std::vector<std::unique_ptr<Job>> m_Jobs;
    std::map<std::string, ImageCompletion> m_HeldPhotos;
};

class GameCenterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetIGameCenterScripting(&scripts);
        GameCenter::CleanupGameCenter();
    }
    void TearDown() override
    {
        backend.Join();
        GameCenter::CleanupGameCenter();
        SetIGameCenterBackend(nullptr);
        SetIGameCenterScripting(nullptr);
    }
    void UseMock()
    {
        SetIGameCenterBackend(&backend);
        GameCenter::GcLocalUser::GetInstance().SetGameCenterSupported();
    }
    // Runs frames until the queue is empty; each frame hands over at most one callback.
    int RunFrames()
    {
        backend.Join();
        int frames = 0;
        while (GameCenter::CountQueuedGameCenterCallbacks() > 0)
        {
            GameCenter::ExecuteGameCenterCallbacks();
            ++frames;
        }
        return frames;
    }

    RecordingScripts scripts;
    MockBackend backend;
};

using Lines = std::vector<std::string>;
} // namespace

TEST_F(GameCenterFixture, UnavailableBackendAnswersEveryOperationWithFailure)
{
    GameCenterUnavailableBackend unavailable;
    SetIGameCenterBackend(&unavailable);
    GameCenter::GcLocalUser& user = GameCenter::GcLocalUser::GetInstance();
    user.SetGameCenterSupported();
    EXPECT_FALSE(user.IsGameCenterSupported());

    user.Authenticate();
    EXPECT_EQ(Lines({"AuthenticateCallbackWrapper 0"}), scripts.Lines()) << "answered at once";
    EXPECT_EQ("", user.GetUserID());
    EXPECT_EQ("", user.GetUserName());
    EXPECT_FALSE(user.GetAuthenticated());
    Texture2D* image = user.GetUserImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(76, image->GetDataWidth());
    EXPECT_EQ(76, image->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, image->GetTextureFormat());
    EXPECT_FALSE(image->HasMipMap());

    scripts.Clear();
    user.LoadFriends();
    user.LoadUsers({"someone"});
    GameCenter::GcAchievementDescription::LoadAchievementDescriptions();
    GameCenter::GcAchievement::LoadAchievements();
    GameCenter::GcAchievement::ReportProgress("first", 10.0);
    GameCenter::GcAchievement::ResetAllAchievements();
    GameCenter::GcScore::ReportScore(5, "best");
    GameCenter::GcScore::LoadScores("best");
    GameCenter::GcLeaderboard leaderboard;
    leaderboard.RegisterManagedSelf(1);
    leaderboard.Create();
    leaderboard.LoadScores("best", 1, 10, 0, 2);
    EXPECT_FALSE(leaderboard.Loading());
    RunFrames();
    EXPECT_EQ(Lines({"FriendsCallbackWrapper 0", "AchievementCallbackWrapper [0]", "ScoreLoaderCallbackWrapper [0]",
                     "TriggerUsersCallbackWrapper", "ClearAchievementDescriptions 0",
                     "TriggerAchievementDescriptionCallback", "ProgressCallbackWrapper 0",
                     "TriggerResetAchievementCallback 0", "ScoreCallbackWrapper 0", "LeaderboardCallbackWrapper 0"}),
              scripts.Lines());
}

TEST_F(GameCenterFixture, QueuedCallbacksReachScriptsOnePerFrame)
{
    UseMock();
    GameCenter::GcScore::ReportScore(1, "a");
    GameCenter::GcScore::ReportScore(2, "a");
    GameCenter::GcAchievement::ResetAllAchievements();
    backend.Join();
    EXPECT_EQ(3, GameCenter::CountQueuedGameCenterCallbacks());
    for (size_t frame = 1; frame <= 3; ++frame)
    {
        GameCenter::ExecuteGameCenterCallbacks();
        EXPECT_EQ(frame, scripts.Lines().size());
    }
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(3u, scripts.Lines().size());
}

TEST_F(GameCenterFixture, AuthenticationLoadsThePhotoBeforeAnswering)
{
    UseMock();
    GameCenter::GcLocalUser& user = GameCenter::GcLocalUser::GetInstance();
    backend.localPlayer.playerID = "G:1";
    backend.localPlayer.alias = "me";
    user.Authenticate();
    EXPECT_EQ(1, RunFrames());
    EXPECT_EQ(Lines({"AuthenticateCallbackWrapper 1"}), scripts.Lines());
    EXPECT_EQ("G:1", user.GetUserID());
    EXPECT_EQ("me", user.GetUserName());
    EXPECT_EQ(8, user.GetUserImage()->GetDataWidth()) << "the local player's photo, not the placeholder";

    // Already authenticated: answered at once, no photo load.
    scripts.Clear();
    user.Authenticate();
    EXPECT_EQ(Lines({"AuthenticateCallbackWrapper 1"}), scripts.Lines());
    EXPECT_EQ(0, GameCenter::CountQueuedGameCenterCallbacks());
}

TEST_F(GameCenterFixture, FriendLists)
{
    UseMock();
    backend.authenticated = true;
    GameCenter::GcLocalUser& user = GameCenter::GcLocalUser::GetInstance();

    // An empty list: cleared with 0, then the trigger.
    backend.friendIDs = std::vector<std::string>();
    user.LoadFriends();
    RunFrames();
    EXPECT_EQ(Lines({"ClearFriends 0", "TriggerFriendsCallbackWrapper 1"}), scripts.Lines());

    // No list at all: only the trigger.
    scripts.Clear();
    backend.friendIDs.reset();
    user.LoadFriends();
    RunFrames();
    EXPECT_EQ(Lines({"TriggerFriendsCallbackWrapper 1"}), scripts.Lines());

    // Two friends, one without a photo (error 3): the placeholder is sent for it.
    scripts.Clear();
    backend.friendIDs = std::vector<std::string>{"a", "b"};
    backend.photoErrors["b"] = GameCenterError{true, 3, "no photo"};
    user.LoadFriends();
    RunFrames();
    Lines lines = scripts.Lines();
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("ClearFriends 2", lines[0]);
    EXPECT_EQ("SetFriends a alias-a 1 0", lines[1]);
    EXPECT_EQ("SetFriends b alias-b 1 1", lines[2]);
    std::sort(lines.begin() + 3, lines.begin() + 5);
    EXPECT_EQ("SetFriendImage 12x12 0", lines[3]);
    EXPECT_EQ("SetFriendImage 76x76 1", lines[4]);
    EXPECT_EQ("TriggerFriendsCallbackWrapper 1", lines[5]);
}

TEST_F(GameCenterFixture, OverlappingUserListsEachEndAfterTheirOwnImages)
{
    UseMock();
    backend.holdPhotos = true;
    GameCenter::GcLocalUser& user = GameCenter::GcLocalUser::GetInstance();
    user.LoadUsers({"a", "b"});
    user.LoadUsers({"c"});
    backend.Join();

    backend.ReleasePhoto("a");
    backend.Join();
    EXPECT_EQ(0, GameCenter::CountQueuedGameCenterCallbacks());
    backend.ReleasePhoto("c");
    backend.Join();
    // The second list is complete; the first still waits for b.
    EXPECT_EQ(1, GameCenter::CountQueuedGameCenterCallbacks());
    backend.ReleasePhoto("b");
    backend.Join();
    EXPECT_EQ(2, GameCenter::CountQueuedGameCenterCallbacks());

    const Lines lines = scripts.Lines();
    const Lines images(lines.end() - 3, lines.end());
    EXPECT_EQ(Lines({"SetUserImage 12x12 0", "SetUserImage 14x14 0", "SetUserImage 13x13 1"}), images);
}

TEST_F(GameCenterFixture, ProgressGoesThroughTheAchievementCache)
{
    UseMock();
    GameCenterAchievement cached;
    cached.identifier = "half";
    cached.percentComplete = 50.0;
    backend.achievements = {cached};

    // The first report loads the cache once; 50 on a cached 50 is not reported.
    GameCenter::GcAchievement::ReportProgress("half", 50.0);
    RunFrames();
    EXPECT_EQ(1, backend.achievementLoads);
    EXPECT_TRUE(backend.reported.empty());
    EXPECT_EQ(Lines({"ProgressCallbackWrapper 0"}), scripts.Lines());

    scripts.Clear();
    GameCenter::GcAchievement::ShowDefaultAchievementBanner(true);
    GameCenter::GcAchievement::ReportProgress("half", 60.0);
    GameCenter::GcAchievement::ReportProgress("new", 20.0);
    RunFrames();
    EXPECT_EQ(1, backend.achievementLoads);
    ASSERT_EQ(2u, backend.reported.size());
    EXPECT_EQ(60.0, backend.reported[0].percentComplete);
    EXPECT_FALSE(backend.reported[0].showsCompletionBanner) << "the banner is set on created achievements only";
    EXPECT_EQ("new", backend.reported[1].identifier.value_or(""));
    EXPECT_TRUE(backend.reported[1].showsCompletionBanner);
    EXPECT_EQ(Lines({"ProgressCallbackWrapper 1", "ProgressCallbackWrapper 1"}), scripts.Lines());
}

TEST_F(GameCenterFixture, ScoresSplitIntoLowAndHighWords)
{
    struct Case
    {
        int64_t value;
        int32_t low, high;
    };
    const Case cases[] = {
        {(int64_t(1) << 32) + 5, 5, 1},
        {-1, -1, -1},
        {-(int64_t(1) << 32), 0, -1},
        {7, 7, 0},
    };
    for (const Case& c : cases)
    {
        GameCenterScore score;
        score.value = c.value;
        GameCenter::GcScoreData record;
        GameCenter::GKScoreToMono(score, record);
        EXPECT_EQ(c.low, record.valueLow) << c.value;
        EXPECT_EQ(c.high, record.valueHigh) << c.value;
    }
}

TEST_F(GameCenterFixture, LeaderboardLoadFillsTheObjectBeforeItsCallback)
{
    UseMock();
    GameCenterScore top;
    top.value = (int64_t(1) << 32) + 5;
    top.playerID = "p1";
    backend.leaderboard.scores = {top, GameCenterScore()};
    backend.leaderboard.localPlayerScore = top;
    backend.leaderboard.maxRange = 250;
    backend.leaderboard.title = "Best";

    GameCenter::GcLeaderboard leaderboard;
    leaderboard.RegisterManagedSelf(42);
    leaderboard.Create();
    leaderboard.LoadScores("cat", 1, 25, 1, 0);
    EXPECT_EQ("cat", backend.lastQuery.category.value_or(""));
    EXPECT_EQ(25, backend.lastQuery.rangeLength);
    EXPECT_EQ(1, backend.lastQuery.playerScope);
    EXPECT_EQ(0, backend.lastQuery.timeScope);
    backend.Join();
    EXPECT_EQ(Lines({"SetScores [2] queued 0", "SetLocalScore p1", "SetMaxRange 250", "SetTitle Best queued 0"}),
              scripts.Lines());
    ASSERT_EQ(2u, scripts.scores.size());
    EXPECT_EQ(5, scripts.scores[0].valueLow);
    EXPECT_EQ(1, scripts.scores[0].valueHigh);
    EXPECT_EQ(1, RunFrames());
    EXPECT_EQ("LeaderboardCallbackWrapper 1", scripts.Lines().back());

    // The category load asks for the single best all-time score and sends it directly.
    scripts.Clear();
    GameCenter::GcScore::LoadScores("cat");
    backend.Join();
    EXPECT_EQ(2, backend.lastQuery.timeScope);
    EXPECT_EQ(1, backend.lastQuery.rangeStart);
    EXPECT_EQ(1, backend.lastQuery.rangeLength);
    EXPECT_EQ(Lines({"ScoreLoaderCallbackWrapper [2]"}), scripts.Lines());
    EXPECT_EQ(0, GameCenter::CountQueuedGameCenterCallbacks());
}

// Two threads report progress and load the player's achievements at once, while the service completes
// on threads of its own and the main thread empties the cache: each of the cache's users takes its lock
// (ThreadSanitizer, which CI runs this program under, reports any that does not).
TEST_F(GameCenterFixture, TheAchievementCacheTakesReportsAndLoadsFromTwoThreadsAtOnce)
{
    UseMock();
    for (const char* id : {"a", "b"})
    {
        GameCenterAchievement achievement;
        achievement.identifier = id;
        achievement.percentComplete = 10.0;
        backend.achievements.push_back(achievement);
    }
    struct Driver
    {
        int rounds;
        static void* Run(void* data)
        {
            const int rounds = static_cast<Driver*>(data)->rounds;
            for (int i = 0; i < rounds; ++i)
            {
                GameCenter::GcAchievement::ReportProgress(i % 2 ? "a" : "c", 20.0 + i);
                if (i % 4 == 0)
                    GameCenter::GcAchievement::LoadAchievements();
            }
            return nullptr;
        }
    } driver{24};
    Thread first;
    Thread second;
    ASSERT_TRUE(first.Run(&Driver::Run, &driver));
    ASSERT_TRUE(second.Run(&Driver::Run, &driver));
    for (int i = 0; i < 8; ++i)
    {
        GameCenter::CleanupGameCenter();
        Thread::Sleep(0.001);
    }
    first.WaitForExit(false);
    second.WaitForExit(false);
    RunFrames();

    // Whatever the order, every load reached scripts; the emptying drops queued answers, so reports
    // answered at most once.
    int progress = 0;
    int loads = 0;
    for (const std::string& line : scripts.Lines())
    {
        progress += line.rfind("ProgressCallbackWrapper", 0) == 0;
        loads += line == "AchievementCallbackWrapper [2]";
    }
    EXPECT_LE(progress, 2 * driver.rounds);
    EXPECT_EQ(2 * 6, loads);
}
