#include "Runtime/GameCenter/GameCenterUnavailableBackend.h"

const char* const kGameCenterUnavailableMessage = "Game Center is not available on this platform";

namespace
{
GameCenterError UnavailableError()
{
    GameCenterError error;
    error.description = kGameCenterUnavailableMessage;
    return error;
}
} // namespace

void GameCenterUnavailableBackend::Authenticate(Completion done)
{
    const GameCenterError error = UnavailableError();
    done(&error);
}

void GameCenterUnavailableBackend::LoadFriendIDs(IDsCompletion done)
{
    const GameCenterError error = UnavailableError();
    done(nullptr, &error);
}

void GameCenterUnavailableBackend::LoadPlayers(const std::vector<std::string>&, PlayersCompletion done)
{
    const GameCenterError error = UnavailableError();
    done(nullptr, &error);
}

void GameCenterUnavailableBackend::LoadPhoto(const std::string&, ImageCompletion done)
{
    const GameCenterError error = UnavailableError();
    done(nullptr, &error);
}

void GameCenterUnavailableBackend::LoadAchievementDescriptions(DescriptionsCompletion done)
{
    const GameCenterError error = UnavailableError();
    done(nullptr, &error);
}

void GameCenterUnavailableBackend::LoadAchievementImage(const std::string&, ImageCompletion done)
{
    const GameCenterError error = UnavailableError();
    done(nullptr, &error);
}

void GameCenterUnavailableBackend::LoadAchievements(AchievementsCompletion done)
{
    const GameCenterError error = UnavailableError();
    done(nullptr, &error);
}

void GameCenterUnavailableBackend::ResetAchievements(Completion done)
{
    const GameCenterError error = UnavailableError();
    done(&error);
}

void GameCenterUnavailableBackend::ReportAchievement(const GameCenterAchievement&, Completion done)
{
    const GameCenterError error = UnavailableError();
    done(&error);
}

void GameCenterUnavailableBackend::ReportScore(int64_t, const std::string&, Completion done)
{
    const GameCenterError error = UnavailableError();
    done(&error);
}

void GameCenterUnavailableBackend::LoadScores(const GameCenterLeaderboardQuery&, ScoresCompletion done)
{
    const GameCenterError error = UnavailableError();
    done(nullptr, &error);
}
