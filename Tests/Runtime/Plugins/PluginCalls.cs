using System.Runtime.InteropServices;

public static class PluginCalls
{
    [DllImport("NerinTestPluginB")]
    static extern int TestPluginAnswer();

    public static int AnswerOfPluginB()
    {
        return TestPluginAnswer();
    }
}
