using System;
using System.Globalization;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    // A rectangle with the engine's Rectf layout: position of its minimum corner, then width and height.
    // The size may be negative; the edges then follow the stored corner and size as given.
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        float m_XMin;
        float m_YMin;
        float m_Width;
        float m_Height;

        public Rect(float left, float top, float width, float height) { m_XMin = left; m_YMin = top; m_Width = width; m_Height = height; }
        public Rect(Rect source) { m_XMin = source.m_XMin; m_YMin = source.m_YMin; m_Width = source.m_Width; m_Height = source.m_Height; }

        public static Rect MinMaxRect(float left, float top, float right, float bottom) { return new Rect(left, top, right - left, bottom - top); }
        public void Set(float left, float top, float width, float height) { m_XMin = left; m_YMin = top; m_Width = width; m_Height = height; }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }
        public Vector2 center
        {
            get { return new Vector2(m_XMin + m_Width / 2F, m_YMin + m_Height / 2F); }
            set { m_XMin = value.x - m_Width / 2F; m_YMin = value.y - m_Height / 2F; }
        }

        // Moving an edge keeps the opposite edge where it is.
        public float xMin { get { return m_XMin; } set { float oldXMax = xMax; m_XMin = value; m_Width = oldXMax - m_XMin; } }
        public float yMin { get { return m_YMin; } set { float oldYMax = yMax; m_YMin = value; m_Height = oldYMax - m_YMin; } }
        public float xMax { get { return m_Width + m_XMin; } set { m_Width = value - m_XMin; } }
        public float yMax { get { return m_Height + m_YMin; } set { m_Height = value - m_YMin; } }

        // Minimum edges inside, maximum edges outside.
        public bool Contains(Vector2 point) { return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax; }
        public bool Contains(Vector3 point) { return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax; }
        // True when the interiors meet; rectangles that only touch do not overlap.
        public bool Overlaps(Rect other)
        {
            return other.xMax > xMin && other.xMin < xMax && other.yMax > yMin && other.yMin < yMax;
        }

        public static bool operator ==(Rect a, Rect b)
        {
            return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
        }
        public static bool operator !=(Rect a, Rect b) { return !(a == b); }

        public override bool Equals(object other) { return other is Rect && this == (Rect)other; }
        public override int GetHashCode() { return x.GetHashCode() ^ (width.GetHashCode() << 2) ^ (y.GetHashCode() >> 2) ^ (height.GetHashCode() >> 1); }

        public override string ToString() { return ToString("F2"); }
        public string ToString(string format)
        {
            return String.Format("(x:{0}, y:{1}, width:{2}, height:{3})", x.ToString(format, CultureInfo.InvariantCulture),
                                 y.ToString(format, CultureInfo.InvariantCulture), width.ToString(format, CultureInfo.InvariantCulture),
                                 height.ToString(format, CultureInfo.InvariantCulture));
        }
    }
}
