using System.Runtime.CompilerServices;

public static class Bench
{
    public static int Add(int a, int b) { return a + b; }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int RawCall(int value);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int PlainCall(int value);

    public static int LoopRaw(int times)
    {
        int sum = 0;
        for (int i = 0; i < times; i++)
            sum += RawCall(i);
        return sum;
    }

    public static int LoopPlain(int times)
    {
        int sum = 0;
        for (int i = 0; i < times; i++)
            sum += PlainCall(i);
        return sum;
    }
}
