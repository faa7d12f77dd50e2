#pragma once
// The back end of a system without the Game Center service (the Linux player's): it reports the service
// unsupported, and every operation completes at once, on the calling thread, with the error
// kGameCenterUnavailableMessage. Nothing is ever reported as done; no view is shown.

#include "Runtime/GameCenter/IGameCenterBackend.h"

extern const char* const kGameCenterUnavailableMessage;

class GameCenterUnavailableBackend : public IGameCenterBackend
{
public:
    bool IsSupported() override { return false; }
    bool IsAuthenticated() override { return false; }
    bool IsUnderage() override { return false; }
    GameCenterPlayer GetLocalPlayer() override { return GameCenterPlayer(); }

    void Authenticate(Completion done) override;
    void LoadFriendIDs(IDsCompletion done) override;
    void LoadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion done) override;
    void LoadPhoto(const std::string& playerID, ImageCompletion done) override;
    void LoadAchievementDescriptions(DescriptionsCompletion done) override;
    void LoadAchievementImage(const std::string& identifier, ImageCompletion done) override;
    void LoadAchievements(AchievementsCompletion done) override;
    void ResetAchievements(Completion done) override;
    void ReportAchievement(const GameCenterAchievement& achievement, Completion done) override;
    void ReportScore(int64_t value, const std::string& category, Completion done) override;
    void LoadScores(const GameCenterLeaderboardQuery& query, ScoresCompletion done) override;
    bool ShowAchievementsView() override { return false; }
    bool ShowLeaderboardView(const std::optional<std::string>&, int) override { return false; }
};
