using System;
using System.Diagnostics;
using System.Text;

namespace NerinEngine
{
    // Turns runtime stack traces into the engine's form: one frame per line, "Class:Method(args)", with
    // " (at path:line)" where the source is known; paths inside the project folder become relative.
    public class StackTraceUtility
    {
        static string s_ProjectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder == null ? "" : folder.Replace('\\', '/');
        }

        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return PostprocessStacktrace(trace.ToString(), true);
        }

        // Message and raw stack trace of an exception and of its inner exceptions.
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an exception");

            StringBuilder trace = new StringBuilder();
            message = "";
            Exception current = exception;
            while (current != null)
            {
                string text = current.Message == null ? "" : current.Message;
                string line = text.Trim().Length == 0 ? current.GetType().Name : current.GetType().Name + ": " + text;
                if (current == exception)
                    message = line;
                else
                    trace.Insert(0, "Rethrow as " + line + "\n");
                if (current.StackTrace != null)
                    trace.Insert(0, current.StackTrace + "\n");
                current = current.InnerException;
            }
            stackTrace = trace.ToString();
        }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return "";
            string[] lines = oldString.Split('\n');
            StringBuilder result = new StringBuilder(oldString.Length);
            foreach (string rawLine in lines)
            {
                string line = rawLine.Trim();
                if (line.Length == 0)
                    continue;
                if (line.StartsWith("at "))
                    line = line.Substring(3);
                if (line.StartsWith("(wrapper"))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("System.Reflection."))
                    continue;

                string location = null;
                int inIndex = line.LastIndexOf(" in ");
                if (inIndex >= 0)
                {
                    location = line.Substring(inIndex + 4).Trim();
                    line = line.Substring(0, inIndex);
                }
                int offsetIndex = line.IndexOf(" [0x");
                if (offsetIndex < 0)
                    offsetIndex = line.IndexOf(" <0x");
                if (offsetIndex >= 0)
                    line = line.Substring(0, offsetIndex);

                result.Append(FormatFrame(line.Trim()));
                if (location != null && location.IndexOf(':') > 0 && !location.StartsWith("<"))
                {
                    string path = location.Replace('\\', '/');
                    if (s_ProjectFolder.Length != 0 && path.StartsWith(s_ProjectFolder))
                        path = path.Substring(s_ProjectFolder.Length);
                    result.Append(" (at ").Append(path).Append(")");
                }
                result.Append('\n');
            }
            return result.ToString();
        }

        // "Namespace.Class.Method (args)" becomes "Namespace.Class:Method(args)".
        static string FormatFrame(string frame)
        {
            int paren = frame.IndexOf(" (");
            string name = paren >= 0 ? frame.Substring(0, paren) : frame;
            string args = paren >= 0 ? frame.Substring(paren + 1) : "()";
            int dot = name.LastIndexOf('.');
            if (dot > 0)
                name = name.Substring(0, dot) + ":" + name.Substring(dot + 1);
            return name + args;
        }
    }
}
