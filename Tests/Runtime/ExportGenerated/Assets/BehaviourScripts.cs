using NerinEngine;

public static class BehaviourScripts
{
    public static string Toggle(Behaviour b)
    {
        bool before = b.enabled;
        b.enabled = false;
        bool off = b.enabled;
        b.enabled = true;
        return new Checks().Add("enabled at first", before).Add("after disabling", off).Add("after enabling", b.enabled).ToString();
    }

    public static string UseDestroyed(Behaviour b)
    {
        try { bool e = b.enabled; return "no exception " + e; }
        catch (System.NullReferenceException ex) { return "null reference '" + ex.Message + "'"; }
    }
}
