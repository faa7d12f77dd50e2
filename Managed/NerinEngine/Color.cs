using System;
using System.Globalization;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    // An RGBA colour of floats with the engine's ColorRGBAf layout; components are usually in [0, 1].
    [StructLayout(LayoutKind.Sequential)]
    public struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
        public Color(float r, float g, float b) { this.r = r; this.g = g; this.b = b; this.a = 1F; }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return r;
                    case 1: return g;
                    case 2: return b;
                    case 3: return a;
                    default: throw new IndexOutOfRangeException("Invalid Color index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: r = value; break;
                    case 1: g = value; break;
                    case 2: b = value; break;
                    case 3: a = value; break;
                    default: throw new IndexOutOfRangeException("Invalid Color index!");
                }
            }
        }

        public static Color red { get { return new Color(1F, 0F, 0F, 1F); } }
        public static Color green { get { return new Color(0F, 1F, 0F, 1F); } }
        public static Color blue { get { return new Color(0F, 0F, 1F, 1F); } }
        public static Color white { get { return new Color(1F, 1F, 1F, 1F); } }
        public static Color black { get { return new Color(0F, 0F, 0F, 1F); } }
        public static Color yellow { get { return new Color(1F, 1F, 0F, 1F); } }
        public static Color cyan { get { return new Color(0F, 1F, 1F, 1F); } }
        public static Color magenta { get { return new Color(1F, 0F, 1F, 1F); } }
        public static Color gray { get { return new Color(0.5F, 0.5F, 0.5F, 1F); } }
        public static Color grey { get { return new Color(0.5F, 0.5F, 0.5F, 1F); } }
        public static Color clear { get { return new Color(0F, 0F, 0F, 0F); } }

        // Luminance with the video weights of red, green and blue.
        public float grayscale { get { return 0.299F * r + 0.587F * g + 0.114F * b; } }
        // The colour converted between gamma and linear space; alpha is kept.
        public Color linear
        {
            get { return new Color(Mathf.GammaToLinearSpace(r), Mathf.GammaToLinearSpace(g), Mathf.GammaToLinearSpace(b), a); }
        }
        public Color gamma
        {
            get { return new Color(Mathf.LinearToGammaSpace(r), Mathf.LinearToGammaSpace(g), Mathf.LinearToGammaSpace(b), a); }
        }

        // t is clamped to [0, 1].
        public static Color Lerp(Color from, Color to, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                             from.a + (to.a - from.a) * t);
        }

        public static Color operator +(Color x, Color y) { return new Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
        public static Color operator -(Color x, Color y) { return new Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
        public static Color operator *(Color x, Color y) { return new Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
        public static Color operator *(Color x, float d) { return new Color(x.r * d, x.g * d, x.b * d, x.a * d); }
        public static Color operator *(float d, Color x) { return new Color(x.r * d, x.g * d, x.b * d, x.a * d); }
        public static Color operator /(Color x, float d) { return new Color(x.r / d, x.g / d, x.b / d, x.a / d); }
        // Equal when the colours as vectors are closer than Vector4.kEpsilon.
        public static bool operator ==(Color x, Color y) { return (Vector4)x == (Vector4)y; }
        public static bool operator !=(Color x, Color y) { return !(x == y); }

        public static implicit operator Vector4(Color c) { return new Vector4(c.r, c.g, c.b, c.a); }
        public static implicit operator Color(Vector4 v) { return new Color(v.x, v.y, v.z, v.w); }

        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            Color c = (Color)other;
            return r.Equals(c.r) && g.Equals(c.g) && b.Equals(c.b) && a.Equals(c.a);
        }
        public override int GetHashCode() { return ((Vector4)this).GetHashCode(); }

        public override string ToString() { return ToString("F3"); }
        public string ToString(string format)
        {
            return String.Format("RGBA({0}, {1}, {2}, {3})", r.ToString(format, CultureInfo.InvariantCulture),
                                 g.ToString(format, CultureInfo.InvariantCulture), b.ToString(format, CultureInfo.InvariantCulture),
                                 a.ToString(format, CultureInfo.InvariantCulture));
        }
    }

    // An RGBA colour of bytes with the engine's ColorRGBA32 layout.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a) { this.r = r; this.g = g; this.b = b; this.a = a; }

        // The engine's float-to-byte rule: 0 below 0, 255 above 1, else channel * 255 + 0.5 truncated.
        static byte ToByte(float channel)
        {
            if (!(channel > 0F))
                return 0;
            if (channel > 1F)
                return 255;
            return (byte)(channel * 255F + 0.5F);
        }

        public static implicit operator Color32(Color c) { return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }
        public static implicit operator Color(Color32 c) { return new Color(c.r / 255F, c.g / 255F, c.b / 255F, c.a / 255F); }

        // t is clamped to [0, 1]; each channel is truncated.
        public static Color32 Lerp(Color32 from, Color32 to, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color32((byte)(from.r + (to.r - from.r) * t), (byte)(from.g + (to.g - from.g) * t),
                               (byte)(from.b + (to.b - from.b) * t), (byte)(from.a + (to.a - from.a) * t));
        }

        public override string ToString() { return String.Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a); }
    }
}
