using System;
using System.IO;
using System.Text;

// Writes, with BinaryWriter, the bytes the script fields of the test scripts must take after the
// behaviour's own fields, each layout listed by hand.
static class ExpectedBytes
{
    static void Pad(BinaryWriter w)
    {
        while (w.BaseStream.Position % 4 != 0)
            w.Write((byte)0);
    }

    static void Str(BinaryWriter w, string s)
    {
        byte[] bytes = Encoding.UTF8.GetBytes(s);
        w.Write(bytes.Length);
        w.Write(bytes);
        Pad(w);
    }

    static void AllFields(BinaryWriter w)
    {
        w.Write(11);              // baseValue (BaseFields first)
        w.Write(1);               // i
        w.Write((byte)1); Pad(w); // flag
        Str(w, "abc");            // text
        w.Write((byte)200); Pad(w);
        w.Write(1.5f);
        w.Write(2.25);
        w.Write(1f); w.Write(2f); w.Write(3f);
        w.Write((byte)1); w.Write((byte)2); w.Write((byte)3); w.Write((byte)4);
        // Matrix by rows: e00 e01 e02 e03, e10 ...
        float[] rows = { 1, 5, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9 };
        foreach (float x in rows)
            w.Write(x);
        w.Write((byte)2); Pad(w); // se
        w.Write(1000);            // ie
        w.Write(8);               // privSerialized
        Str(w, "");               // nullText
        w.Write(3); w.Write(1); w.Write(2); w.Write(3);
        w.Write(5); w.Write(new byte[] { 1, 2, 3, 4, 5 }); Pad(w);
        w.Write(1); w.Write(0.5f);
        w.Write(3); Str(w, "x"); Str(w, ""); Str(w, "yz");
        w.Write(7); Str(w, "in"); // inner
        w.Write(2); w.Write(7); Str(w, "in"); w.Write(7); Str(w, "in");
        w.Write(0); w.Write(0);   // asset: no object
        w.Write(-1);              // last
    }

    static void Loops(BinaryWriter w)
    {
        // LoopA at depths 1, 3, 5, 7 stores v = 1, LoopB at depths 2, 4, 6, 8 stores w = 2. At depth 8
        // the embedded field a ends that level, so its afterA is lost; the levels above it go on with
        // their afterA (depths 6, 4, 2), then the script's own last field.
        for (int level = 1; level <= 8; level++)
            w.Write(level % 2 == 1 ? 1 : 2);
        w.Write(3); w.Write(3); w.Write(3);
        w.Write(5);
    }

    static void Main(string[] args)
    {
        string folder = args[0];
        using (var w = new BinaryWriter(File.Create(Path.Combine(folder, "AllFields.bytes"))))
            AllFields(w);
        using (var w = new BinaryWriter(File.Create(Path.Combine(folder, "Loops.bytes"))))
            Loops(w);
    }
}
