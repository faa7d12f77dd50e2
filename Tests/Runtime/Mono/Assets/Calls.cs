using System;
using System.Runtime.CompilerServices;
using NerinEngine;

public enum Mood { Calm = 3, Angry = 7 }

public struct Point3
{
    public float x, y, z;
}

public static class Calls
{
    public static int Add(int a, int b) { return a + b; }

    public static bool IsPositive(int value) { return value > 0; }

    public static string Describe(bool b, int i, float f, string s, object o, Point3 p, int[] array, Mood mood,
                                  int nine, int ten)
    {
        return string.Format(System.Globalization.CultureInfo.InvariantCulture, "{0}|{1}|{2}|{3}|{4}|{5},{6},{7}|{8}|{9}|{10}|{11}",
            b, i, f, s, o == null ? "null" : o.GetType().Name, p.x, p.y, p.z, array == null ? -1 : array.Length, mood, nine, ten);
    }

    public static int TakesObject(NerinEngine.Object target) { return 1; }

    public static string Echo(string text) { return text; }

    public static string MakeString(int length, char c) { return new string(c, length); }

    public static string[] MakeStrings() { return new string[] { "alpha", "", "\u00e9t\u00e9" }; }

    public static object BoxFloat() { return 1.5f; }
    public static object BoxInt() { return 42; }
    public static object BoxBool() { return true; }

    public static void Throw()
    {
        throw new InvalidOperationException("boom");
    }

    public static bool ThrowBool()
    {
        throw new InvalidOperationException("no answer");
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void RaiseLongOutOfRange();

    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern int CountedCall(int value);

    // The length of the message raised by the internal call, -1 when nothing was raised.
    public static int CatchOutOfRangeMessageLength()
    {
        try
        {
            RaiseLongOutOfRange();
        }
        catch (IndexOutOfRangeException e)
        {
            return e.Message.Length;
        }
        return -1;
    }

    public static int CallCountedCall(int times)
    {
        int sum = 0;
        for (int i = 0; i < times; i++)
            sum += CountedCall(i);
        return sum;
    }

    public static int Nothing() { return 0; }
}

public class Greeter
{
    public int count;
    public Greeter() { count = 5; }
    public int Next() { return ++count; }
}

public static class PluginCalls
{
    [System.Runtime.InteropServices.DllImport("nerin_test_plugin")]
    static extern double cos(double value);

    public static double CosineOfZero() { return cos(0.0); }
}
