using System;
using NerinEngine;

// How the sample game plays: in batch mode (the "-batchmode" option) a fixed number of frames, for
// builds and tests that read its log; in a window until the window is closed or the panel's Quit button
// is pressed.
public static class ShowcaseMode
{
    static bool s_Known;
    static bool s_Batch;

    public static bool Batch
    {
        get
        {
            if (!s_Known)
            {
                foreach (string argument in Environment.GetCommandLineArgs())
                    if (string.Equals(argument, "-batchmode", StringComparison.OrdinalIgnoreCase))
                        s_Batch = true;
                s_Known = true;
            }
            return s_Batch;
        }
    }

    // The first seconds of game time, in which the watchers log what they see; played on in a window, the
    // log stays short.
    public const float kLoggedSeconds = 5.0F;
}
