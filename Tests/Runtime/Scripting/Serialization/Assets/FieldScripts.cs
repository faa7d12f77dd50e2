using System;
using System.Collections.Generic;
using NerinEngine;

public enum SmallEnum : byte { A, B, C }
public enum IntEnum { X = 1, Y = 1000 }
public enum LongEnum : long { P = 1 }

[Serializable]
public class Inner
{
    public int a = 7;
    public string s = "in";
}

[Serializable]
public class LoopA
{
    public int v = 1;
    public LoopB b;
}

[Serializable]
public class LoopB
{
    public int w = 2;
    public LoopA a;
    public int afterA = 3;
}

public class NotSerializableClass
{
    public int x = 3;
}

public class BaseFields : RiduRerereviz
{
    public int baseValue = 11;
    private int hiddenBase = 3;
    public int HiddenBase { get { return hiddenBase; } }
}

public class AllFields : BaseFields
{
    public int i = 1;
    public bool flag = true;
    public string text = "abc";
    public byte b = 200;
    public float f = 1.5f;
    public double d = 2.25;
    public Vector3 v3 = new Vector3 { x = 1, y = 2, z = 3 };
    public Color32 c32 = new Color32 { r = 1, g = 2, b = 3, a = 4 };
    public Matrix4x4 m = new Matrix4x4 { m00 = 1, m01 = 5, m10 = 2, m33 = 9 };
    public SmallEnum se = SmallEnum.C;
    public IntEnum ie = IntEnum.Y;
    public LongEnum le = LongEnum.P;
    public static int s = 4;
    public readonly int ro = 5;
    public const int k = 9;
    [NonSerialized] public int ns = 4;
    private int priv = 6;
    [SerializeField] private int privSerialized = 8;
    public long skippedLong = 5;
    public short skippedShort = 2;
    public string nullText = null;
    public int[] ints = { 1, 2, 3 };
    public byte[] bytes = { 1, 2, 3, 4, 5 };
    public List<float> floats = new List<float> { 0.5f };
    public string[] strings = { "x", null, "yz" };
    public Inner inner = new Inner();
    public List<Inner> inners = new List<Inner> { new Inner(), null };
    public NotSerializableClass notStored = new NotSerializableClass();
    public TextAsset asset;
    public List<double> doubles = new List<double> { 1.0 };
    public Action callback;
    public int last = -1;

    public int Priv { get { return priv; } }
    public int PrivSerialized { get { return privSerialized; } }
}

[SerializePrivateVariables]
public class PrivateFields : RiduRerereviz
{
    private int p = 42;
}

public class Simple : RiduRerereviz
{
    public int a = 0;
    public float b = 0;
}

// Simple after an edit: fields swapped, one renamed, one added.
public class SimpleChanged : RiduRerereviz
{
    public float b = -1;
    public int renamedA = -1;
    public string added = "ctor";
    public int[] addedArray;
    public string addedNull;
}

public class OnlyArray : RiduRerereviz
{
    public int[] values = { 1, 2 };
    public List<Inner> inners = new List<Inner>();
}

public class Loops : RiduRerereviz
{
    public LoopA start;
    public int after = 5;
}

public class ScriptableObjectWithAVeryLongClassNameThatDoesNotFitIntoAFixedTypeStringBufferOfOneHundredAndTwentyEightBytesAtAllReallyIndeedTruly : ScriptableObject {}

public class References : RiduRerereviz
{
    public TextAsset text;
    public GUISkin skin;
    public TextAsset[] texts;
    public ScriptableObjectWithAVeryLongClassNameThatDoesNotFitIntoAFixedTypeStringBufferOfOneHundredAndTwentyEightBytesAtAllReallyIndeedTruly longNamed;
}

public class NullList : RiduRerereviz
{
    public List<int> items;
}

// Simple with the type of a changed and a reference whose declared class changed.
public class SimpleTypeChanged : RiduRerereviz
{
    public float a = -1;
    public float b = -1;
}

public class ReferencesChanged : RiduRerereviz
{
    public GUISkin text;
    public NerinEngine.Object skin;
}

public class ListShapes : RiduRerereviz
{
    public List<Inner> items = new List<Inner>(8);
    public void Fill(int count)
    {
        items.Clear();
        for (int i = 0; i < count; i++)
            items.Add(new Inner { a = i });
    }
    public int Capacity() { return items.Capacity; }
    public int Count() { return items.Count; }
    public int ValueAt(int i) { return items[i].a; }
}
