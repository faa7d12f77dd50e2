using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // The crash reports of earlier runs; this player keeps none.
    public sealed class CrashReport
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string[] GetReports();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool RemoveReport(string id);

        readonly string id;
        public readonly DateTime time;
        public readonly string text;

        CrashReport(string id, DateTime time, string text)
        {
            this.id = id;
            this.time = time;
            this.text = text;
        }

        public static CrashReport[] reports
        {
            get
            {
                string[] ids = GetReports();
                CrashReport[] result = new CrashReport[ids.Length];
                for (int i = 0; i < ids.Length; ++i)
                {
                    double seconds;
                    string text;
                    GetReportData(ids[i], out seconds, out text);
                    result[i] = new CrashReport(ids[i], new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc).AddSeconds(seconds), text);
                }
                return result;
            }
        }

        public static CrashReport lastReport
        {
            get
            {
                CrashReport[] all = reports;
                return all.Length == 0 ? null : all[all.Length - 1];
            }
        }

        // True when the report was removed.
        public bool Remove()
        {
            return RemoveReport(id);
        }
    }
}
