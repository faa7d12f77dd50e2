// The Game Center receiver against the real runtime: callbacks by name with and without an argument,
// and the value records as the managed side reads them (null strings, the split score, field order).

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/GameCenterScripting.h"
#include "Runtime/GameCenter/IGameCenterScripting.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

TEST(GameCenterScripting, CallbacksAndRecordsReachTheManagedPlatform)
{
    IGameCenterScripting& scripts = GetGameCenterMonoScripting();
    CallScript("GameCenterScripts", "Listen");

    scripts.Call("AuthenticateCallbackWrapper", 0);

    GameCenter::GcUserProfileData friendly;
    friendly.userName = "Ann";
    friendly.isFriend = 1;
    scripts.Call("ClearUsers", 2);
    scripts.CallWithUserProfile("SetUser", friendly, 1);
    scripts.CallWithUserProfile("SetUser", friendly, 5); // outside the list: ignored
    scripts.Call("TriggerUsersCallbackWrapper");

    GameCenter::GcScoreData score;
    score.category = "best";
    score.valueLow = 5;
    score.valueHigh = 1;
    score.playerID = "G:7";
    score.rank = 3;
    scripts.CallWithScores("ScoreLoaderCallbackWrapper", {score});

    GameCenter::GcAchievementData achievement;
    achievement.identifier = "first";
    achievement.percentCompleted = 50.5;
    achievement.completed = 1;
    achievement.lastReportedDate = 1234;
    scripts.CallWithAchievements("AchievementCallbackWrapper", {achievement});

    EXPECT_EQ("auth:False;"
              "users:(null)/(null)/0,(null)/Ann/1,;"
              "scores:4294967301 best G:7 3,;"
              "achievements:first 50.5 1 0 1234,;",
              CallScriptString("GameCenterScripts", "Log"));
}
