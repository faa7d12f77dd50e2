using NerinEngine;

// Fields at the ends of their ranges and texts in and out of quotes, as field lines set them; the sbyte and
// the short are not stored with the script, so no line may set them.
public class FieldRanges : RiduRerereviz
{
    public sbyte tiny = 1;
    public short small = 1;
    public int whole = 1;
    public byte flag = 1;
    public float big = 1;
    public string plain = "default";
    public string empty = "default";
    public string quoted = "default";

    void Start()
    {
        Debug.Log("FieldRanges " + name + ": whole " + whole + ", flag " + flag
                  + ", big " + (big == 3.4e38f) + ", plain [" + plain + "], empty [" + empty + "], quoted [" + quoted + "]");
    }
}
