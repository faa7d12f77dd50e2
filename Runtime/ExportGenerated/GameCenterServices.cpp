// Game Center binding file: each member calls one operation of the Game Center wrapper with its
// arguments converted (strings to UTF-8, bools from their managed form). Results of the asynchronous
// operations reach scripts later through the Game Center callback queue. None of them raises.
//
// A managed GcLeaderboard keeps its native wrapper in its first field. A score-loading call makes a new
// wrapper, releasing the one an earlier call stored; Dispose releases it and clears the field.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GameCenterServices.bindings.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

using GameCenter::GcLocalUser;

static void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    GcLocalUser::GetInstance().Authenticate();
}

static bool GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    return GcLocalUser::GetInstance().GetAuthenticated();
}

static ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return CreateScriptingString(GcLocalUser::GetInstance().GetUserName().c_str());
}

static ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return CreateScriptingString(GcLocalUser::GetInstance().GetUserID().c_str());
}

static bool GameCenterPlatform_CUSTOM_Internal_Underage()
{
    return GcLocalUser::GetInstance().GetIsUnderage();
}

static ScriptingObjectPtr GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    return ObjectToScriptingObjectImpl(GcLocalUser::GetInstance().GetUserImage());
}

static void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    GcLocalUser::GetInstance().LoadFriends();
}

static void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    GameCenter::GcAchievementDescription::LoadAchievementDescriptions();
}

static void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    GameCenter::GcAchievement::LoadAchievements();
}

static void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ICallString identifier, double progress)
{
    GameCenter::GcAchievement::ReportProgress(identifier.AsUTF8(), progress);
}

static void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ICallString category)
{
    GameCenter::GcScore::ReportScore(score, category.AsUTF8());
}

static void GameCenterPlatform_CUSTOM_Internal_LoadScores(ICallString category)
{
    GameCenter::GcScore::LoadScores(category.AsUTF8());
}

static void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    GameCenter::GcAchievementDescription::ShowAchievementsUI();
}

static void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    GameCenter::GcLeaderboard().ShowLeaderboardUI();
}

static void GameCenterPlatform_CUSTOM_Internal_LoadUsers(ScriptingArrayPtr userIDs)
{
    std::vector<std::string> ids;
    StringMonoArrayToVector(userIDs, ids);
    GcLocalUser::GetInstance().LoadUsers(ids);
}

static void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    GameCenter::GcAchievement::ResetAllAchievements();
}

static void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(unsigned char value)
{
    GameCenter::GcAchievement::ShowDefaultAchievementBanner(value != 0);
}

static void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ICallString category, int timeScope)
{
    GameCenter::GcLeaderboard().ShowLeaderboardUI(category.AsUTF8(), timeScope);
}

// A new wrapper in the leaderboard's first field, receiving its scores; an earlier one is released.
static GameCenter::GcLeaderboard* ReplaceLeaderboard(ScriptingObjectPtr self)
{
    delete static_cast<GameCenter::GcLeaderboard*>(GetNativeRecordFromHolder(self));
    SetNativeRecordOnHolder(self, nullptr);
    GameCenter::GcLeaderboard* leaderboard = new GameCenter::GcLeaderboard();
    SetNativeRecordOnHolder(self, leaderboard);
    return leaderboard;
}

static void GcLeaderboard_CUSTOM_Internal_LoadScores(ScriptingObjectPtr self, ICallString category, int from, int count, int playerScope,
                                                     int timeScope)
{
    if (self == nullptr)
        return;
    GameCenter::GcLeaderboard* leaderboard = ReplaceLeaderboard(self);
    leaderboard->Create();
    leaderboard->RegisterManagedSelf(scripting_gchandle_new(self));
    leaderboard->LoadScores(category.AsUTF8(), from, count, playerScope, timeScope);
}

static void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ICallString category, int timeScope,
                                                              ScriptingArrayPtr userIDs)
{
    if (self == nullptr)
        return;
    std::vector<std::string> ids;
    StringMonoArrayToVector(userIDs, ids);
    GameCenter::GcLeaderboard* leaderboard = ReplaceLeaderboard(self);
    leaderboard->Create(ids);
    leaderboard->RegisterManagedSelf(scripting_gchandle_new(self));
    // Ranks 1 to 10 of those players.
    leaderboard->LoadScores(category.AsUTF8(), 1, 10, 0, timeScope);
}

static bool GcLeaderboard_CUSTOM_Loading(ScriptingObjectPtr self)
{
    GameCenter::GcLeaderboard* leaderboard = static_cast<GameCenter::GcLeaderboard*>(GetNativeRecordFromHolder(self));
    return leaderboard != nullptr && leaderboard->Loading();
}

static void GcLeaderboard_CUSTOM_Dispose(ScriptingObjectPtr self)
{
    GameCenter::GcLeaderboard* leaderboard = static_cast<GameCenter::GcLeaderboard*>(GetNativeRecordFromHolder(self));
    SetNativeRecordOnHolder(self, nullptr);
    delete leaderboard;
}

NERIN_BINDING_FILE(GameCenterServices)
