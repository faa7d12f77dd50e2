using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerinEngine.SocialPlatforms.GameCenter
{
    // The records the engine fills field by field, in this order.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string m_Identifier;
        public string m_Title;
        public Texture m_Image;
        public string m_AchievedDescription;
        public string m_UnachievedDescription;
        public int m_Hidden;
        public int m_Points;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        public long Value { get { return ((long)m_ValueHigh << 32) | (uint)m_ValueLow; } }
    }

    // The receiving end of the engine's Game Center results: the engine calls these static methods by
    // name, lists and images directly as they arrive, completion signals once per frame. A request keeps
    // its callback here until its completion signal comes.
    public class GameCenterPlatform
    {
        // The native side: each starts or answers one operation of the engine's Game Center wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);

        internal static Action<bool> s_AuthenticateCallback;
        internal static Action<bool> s_FriendsCallback;
        internal static Action<GcUserProfileData[], Texture[]> s_UsersCallback;
        internal static Action<GcAchievementDescriptionData[]> s_AchievementDescriptionLoaderCallback;
        internal static Action<GcAchievementData[]> s_AchievementLoaderCallback;
        internal static Action<bool> s_ProgressCallback;
        internal static Action<bool> s_ScoreCallback;
        internal static Action<GcScoreData[]> s_ScoreLoaderCallback;
        internal static Action<bool> s_LeaderboardCallback;
        internal static Action<bool> s_ResetAchievements;

        internal static GcUserProfileData[] s_Friends = new GcUserProfileData[0];
        internal static Texture[] s_FriendImages = new Texture[0];
        internal static GcUserProfileData[] s_Users = new GcUserProfileData[0];
        internal static Texture[] s_UserImages = new Texture[0];
        internal static GcAchievementDescriptionData[] s_AchievementDescriptions = new GcAchievementDescriptionData[0];

        static void AuthenticateCallbackWrapper(int result)
        {
            Complete(ref s_AuthenticateCallback, result != 0);
        }

        static void FriendsCallbackWrapper(int result)
        {
            Complete(ref s_FriendsCallback, result != 0);
        }

        static void ClearFriends(int size)
        {
            s_Friends = new GcUserProfileData[Math.Max(size, 0)];
            s_FriendImages = new Texture[Math.Max(size, 0)];
        }

        static void SetFriends(GcUserProfileData data, int number)
        {
            if (number >= 0 && number < s_Friends.Length)
                s_Friends[number] = data;
        }

        static void SetFriendImage(Texture texture, int number)
        {
            if (number >= 0 && number < s_FriendImages.Length)
                s_FriendImages[number] = texture;
        }

        static void TriggerFriendsCallbackWrapper(int result)
        {
            Complete(ref s_FriendsCallback, result != 0);
        }

        static void ClearUsers(int size)
        {
            s_Users = new GcUserProfileData[Math.Max(size, 0)];
            s_UserImages = new Texture[Math.Max(size, 0)];
        }

        static void SetUser(GcUserProfileData data, int number)
        {
            if (number >= 0 && number < s_Users.Length)
                s_Users[number] = data;
        }

        static void SetUserImage(Texture texture, int number)
        {
            if (number >= 0 && number < s_UserImages.Length)
                s_UserImages[number] = texture;
        }

        static void TriggerUsersCallbackWrapper()
        {
            Action<GcUserProfileData[], Texture[]> callback = s_UsersCallback;
            s_UsersCallback = null;
            if (callback != null)
                callback(s_Users, s_UserImages);
        }

        static void ClearAchievementDescriptions(int size)
        {
            s_AchievementDescriptions = new GcAchievementDescriptionData[Math.Max(size, 0)];
        }

        static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            if (number >= 0 && number < s_AchievementDescriptions.Length)
                s_AchievementDescriptions[number] = data;
        }

        static void SetAchievementDescriptionImage(Texture texture, int number)
        {
            if (number >= 0 && number < s_AchievementDescriptions.Length)
                s_AchievementDescriptions[number].m_Image = texture;
        }

        static void TriggerAchievementDescriptionCallback()
        {
            Action<GcAchievementDescriptionData[]> callback = s_AchievementDescriptionLoaderCallback;
            s_AchievementDescriptionLoaderCallback = null;
            if (callback != null)
                callback(s_AchievementDescriptions);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            Action<GcAchievementData[]> callback = s_AchievementLoaderCallback;
            s_AchievementLoaderCallback = null;
            if (callback != null)
                callback(result ?? new GcAchievementData[0]);
        }

        static void ProgressCallbackWrapper(int success)
        {
            Complete(ref s_ProgressCallback, success != 0);
        }

        static void ScoreCallbackWrapper(int success)
        {
            Complete(ref s_ScoreCallback, success != 0);
        }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            Action<GcScoreData[]> callback = s_ScoreLoaderCallback;
            s_ScoreLoaderCallback = null;
            if (callback != null)
                callback(result ?? new GcScoreData[0]);
        }

        static void LeaderboardCallbackWrapper(int success)
        {
            Complete(ref s_LeaderboardCallback, success != 0);
        }

        static void TriggerResetAchievementCallback(int result)
        {
            Complete(ref s_ResetAchievements, result != 0);
        }

        static void Complete(ref Action<bool> slot, bool result)
        {
            Action<bool> callback = slot;
            slot = null;
            if (callback != null)
                callback(result);
        }
    }
    // A leaderboard whose scores the engine loads: the native wrapper sits in the first field until
    // Dispose; the engine hands the loaded scores, the local player's score, the range and the title to
    // the Set methods. Sequential, so that the wrapper stays the first field.
    [StructLayout(LayoutKind.Sequential)]
    public class GcLeaderboard
    {
        IntPtr m_InternalLeaderboard;

        public GcScoreData[] scores = new GcScoreData[0];
        public GcScoreData localScore;
        public uint maxRange;
        public string title;

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();

        void SetScores(GcScoreData[] data) { scores = data ?? new GcScoreData[0]; }
        void SetLocalScore(GcScoreData data) { localScore = data; }
        void SetMaxRange(uint value) { maxRange = value; }
        void SetTitle(string value) { title = value; }
    }
}
