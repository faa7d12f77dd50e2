using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Text;

namespace NerinEngine
{
    // One download of a URL, GET or POST, on a thread of its own. Dispose (or the collector) lets it go;
    // every member but the static ones then raises a NullReferenceException.
    public sealed class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        public WWW(string url) { InitWWW(url, null, null); }
        public WWW(string url, byte[] postData) { InitWWW(url, postData, null); }
        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            InitWWW(url, postData, FlattenHeaders(headers));
        }
        // A POST of the form's fields, with the content type the form gives.
        public WWW(string url, WWWForm form)
        {
            if (form == null)
                throw new ArgumentNullException("form");
            InitWWW(url, form.data, FlattenHeaders(form.headers));
        }

        // Percent-encoding of text for a URL or a form: letters, digits and "-_.*" stay, a space becomes
        // '+', every other byte of the text's encoding (UTF-8 unless given) becomes %XX.
        public static string EscapeURL(string s) { return EscapeURL(s, Encoding.UTF8); }
        public static string EscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s.Length == 0)
                return "";
            StringBuilder escaped = new StringBuilder();
            foreach (byte b in e.GetBytes(s))
            {
                char c = (char)b;
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '*')
                    escaped.Append(c);
                else if (c == ' ')
                    escaped.Append('+');
                else
                    escaped.Append('%').Append(((int)b).ToString("x2"));
            }
            return escaped.ToString();
        }
        // The reverse: '+' is a space, %XX a byte; a '%' not followed by two hex digits stays as it is.
        public static string UnEscapeURL(string s) { return UnEscapeURL(s, Encoding.UTF8); }
        public static string UnEscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            List<byte> bytes = new List<byte>(s.Length);
            byte[] plain = e.GetBytes(s);
            for (int i = 0; i < plain.Length; i++)
            {
                int high, low;
                if (plain[i] == '+')
                    bytes.Add((byte)' ');
                else if (plain[i] == '%' && i + 2 < plain.Length && (high = HexDigit(plain[i + 1])) >= 0 && (low = HexDigit(plain[i + 2])) >= 0)
                {
                    bytes.Add((byte)(high * 16 + low));
                    i += 2;
                }
                else
                    bytes.Add(plain[i]);
            }
            return e.GetString(bytes.ToArray());
        }
        static int HexDigit(byte b)
        {
            if (b >= '0' && b <= '9') return b - '0';
            if (b >= 'a' && b <= 'f') return b - 'a' + 10;
            if (b >= 'A' && b <= 'F') return b - 'A' + 10;
            return -1;
        }

        // A bundle of this version from the bundle cache, downloaded into it when it is not there.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern WWW(string url, int version, uint crc);

        public static WWW LoadFromCacheOrDownload(string url, int version) { return new WWW(url, version, 0); }
        public static WWW LoadFromCacheOrDownload(string url, int version, uint crc) { return new WWW(url, version, crc); }

        ~WWW() { DestroyWWW(false); }

        public void Dispose() { DestroyWWW(true); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        // Names and values alternately.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        static string[] FlattenHeaders(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> header in headers)
            {
                flat[i++] = header.Key;
                flat[i++] = header.Value;
            }
            return flat;
        }

        public extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Each response header line "Name: value" by its name; the status line under "STATUS".
        public Dictionary<string, string> responseHeaders
        {
            get
            {
                Dictionary<string, string> result = new Dictionary<string, string>();
                foreach (string line in responseHeadersString.Split(new string[] { "\r\n" }, StringSplitOptions.RemoveEmptyEntries))
                {
                    int colon = line.IndexOf(':');
                    if (colon < 0)
                        result["STATUS"] = line;
                    else
                        result[line.Substring(0, colon).Trim().ToUpperInvariant()] = line.Substring(colon + 1).Trim();
                }
                return result;
            }
        }

        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The downloaded bytes as UTF-8 text; empty when they cannot be read.
        public string text
        {
            get
            {
                byte[] data = bytes;
                return data == null ? null : Encoding.UTF8.GetString(data, 0, data.Length);
            }
        }

        public Texture2D texture { get { return GetTexture(false); } }
        public Texture2D textureNonReadable { get { return GetTexture(true); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);

        public AudioClip audioClip { get { return GetAudioClip(true); } }
        public AudioClip GetAudioClip(bool threeD) { return GetAudioClip(threeD, false); }
        public AudioClip GetAudioClip(bool threeD, bool stream) { return GetAudioClip(threeD, stream, 0); }
        // With the download's format given instead of found from its first bytes.
        public AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType) { return GetAudioClip(threeD, stream, (int)audioType); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AudioClip GetAudioClip(bool threeD, bool stream, int audioType);

        public extern MovieTexture movie { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The text of a URL: a file URL is read at once, any other gives the empty string.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);

        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadNerinWeb();

        public extern AudioClip oggVorbis { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
