using System;
using System.Globalization;
using System.Reflection;
using System.Text;
using NerinEngine;
using NerinEngine.SocialPlatforms.GameCenter;

// Reads and hooks the Game Center receiver's state through reflection, as the social-platform classes
// built on it would.
public static class GameCenterScripts
{
    static StringBuilder s_Log = new StringBuilder();

    static FieldInfo Field(string name)
    {
        return typeof(GameCenterPlatform).GetField(name, BindingFlags.NonPublic | BindingFlags.Static);
    }

    static string Text(string s) { return s ?? "(null)"; }

    public static void Listen()
    {
        s_Log = new StringBuilder();
        Field("s_AuthenticateCallback").SetValue(null, (Action<bool>)(ok => s_Log.Append("auth:" + ok + ";")));
        Field("s_UsersCallback").SetValue(null, (Action<GcUserProfileData[], Texture[]>)((users, images) =>
        {
            s_Log.Append("users:");
            foreach (GcUserProfileData user in users)
                s_Log.Append(Text(user.userID) + "/" + Text(user.userName) + "/" + user.isFriend + ",");
            s_Log.Append(";");
        }));
        Field("s_ScoreLoaderCallback").SetValue(null, (Action<GcScoreData[]>)(scores =>
        {
            s_Log.Append("scores:");
            foreach (GcScoreData score in scores)
                s_Log.Append(score.Value + " " + Text(score.m_Category) + " " + Text(score.m_PlayerID) + " " + score.m_Rank + ",");
            s_Log.Append(";");
        }));
        Field("s_AchievementLoaderCallback").SetValue(null, (Action<GcAchievementData[]>)(achievements =>
        {
            s_Log.Append("achievements:");
            foreach (GcAchievementData a in achievements)
                s_Log.Append(Text(a.m_Identifier) + " " + a.m_PercentCompleted.ToString(CultureInfo.InvariantCulture) + " " +
                             a.m_Completed + " " + a.m_Hidden + " " + a.m_LastReportedDate + ",");
            s_Log.Append(";");
        }));
    }

    public static string Log() { return s_Log.ToString(); }
}
