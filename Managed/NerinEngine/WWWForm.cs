using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace NerinEngine
{
    // The fields of a form to POST with WWW: sent URL-encoded, or as multipart data once a field holds a
    // file's bytes.
    public sealed class WWWForm
    {
        readonly List<byte[]> m_Names = new List<byte[]>();
        readonly List<byte[]> m_Values = new List<byte[]>();
        readonly List<string> m_FileNames = new List<string>();
        readonly List<string> m_Types = new List<string>();
        readonly byte[] m_Boundary;
        bool m_ContainsFiles;

        public WWWForm()
        {
            // 40 random letters and digits: a boundary that the fields are very unlikely to contain.
            const string kBoundaryCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            m_Boundary = new byte[40];
            System.Random random = new System.Random();
            for (int i = 0; i < m_Boundary.Length; i++)
                m_Boundary[i] = (byte)kBoundaryCharacters[random.Next(kBoundaryCharacters.Length)];
        }

        public void AddField(string fieldName, string value) { AddField(fieldName, value, Encoding.UTF8); }
        public void AddField(string fieldName, string value, Encoding e)
        {
            m_Names.Add(Encoding.UTF8.GetBytes(fieldName));
            m_Values.Add(e.GetBytes(value ?? ""));
            m_FileNames.Add(null);
            m_Types.Add("text/plain; charset=\"" + e.WebName + "\"");
        }
        public void AddField(string fieldName, int i) { AddField(fieldName, i.ToString()); }

        public void AddBinaryData(string fieldName, byte[] contents) { AddBinaryData(fieldName, contents, null, null); }
        public void AddBinaryData(string fieldName, byte[] contents, string fileName) { AddBinaryData(fieldName, contents, fileName, null); }
        public void AddBinaryData(string fieldName, byte[] contents, string fileName, string mimeType)
        {
            m_ContainsFiles = true;
            bool isPng = contents != null && contents.Length > 8 && contents[0] == 0x89 && contents[1] == 'P' && contents[2] == 'N' && contents[3] == 'G';
            if (fileName == null)
                fileName = fieldName + (isPng ? ".png" : ".dat");
            if (mimeType == null)
                mimeType = isPng ? "image/png" : "application/octet-stream";
            m_Names.Add(Encoding.UTF8.GetBytes(fieldName));
            m_Values.Add(contents ?? new byte[0]);
            m_FileNames.Add(fileName);
            m_Types.Add(mimeType);
        }

        public Dictionary<string, string> headers
        {
            get
            {
                Dictionary<string, string> result = new Dictionary<string, string>();
                if (m_ContainsFiles)
                    result["Content-Type"] = "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(m_Boundary) + "\"";
                else
                    result["Content-Type"] = "application/x-www-form-urlencoded";
                return result;
            }
        }

        public byte[] data
        {
            get
            {
                MemoryStream stream = new MemoryStream();
                if (m_ContainsFiles)
                    WriteMultipart(stream);
                else
                    WriteUrlEncoded(stream);
                return stream.ToArray();
            }
        }

        void WriteUrlEncoded(MemoryStream stream)
        {
            for (int i = 0; i < m_Names.Count; i++)
            {
                if (i > 0)
                    stream.WriteByte((byte)'&');
                Write(stream, WWW.EscapeURL(Encoding.UTF8.GetString(m_Names[i])));
                stream.WriteByte((byte)'=');
                Write(stream, WWW.EscapeURL(Encoding.UTF8.GetString(m_Values[i])));
            }
        }

        void WriteMultipart(MemoryStream stream)
        {
            for (int i = 0; i < m_Names.Count; i++)
            {
                Write(stream, "--");
                stream.Write(m_Boundary, 0, m_Boundary.Length);
                Write(stream, "\r\nContent-Type: " + m_Types[i] + "\r\nContent-disposition: form-data; name=\"");
                stream.Write(m_Names[i], 0, m_Names[i].Length);
                Write(stream, "\"");
                if (m_FileNames[i] != null)
                    Write(stream, "; filename=\"" + m_FileNames[i] + "\"");
                Write(stream, "\r\n\r\n");
                stream.Write(m_Values[i], 0, m_Values[i].Length);
                Write(stream, "\r\n");
            }
            Write(stream, "--");
            stream.Write(m_Boundary, 0, m_Boundary.Length);
            Write(stream, "--\r\n");
        }

        static void Write(MemoryStream stream, string text)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            stream.Write(bytes, 0, bytes.Length);
        }
    }
}
