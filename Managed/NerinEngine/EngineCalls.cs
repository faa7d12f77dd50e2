using System;

namespace NerinEngine
{
    // Runs once after the assemblies are loaded.
    internal static class ClassLibraryInitializer
    {
        static void Init() {}
    }

    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequireComponent : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;
        public RequireComponent(Type requiredComponent) { m_Type0 = requiredComponent; }
        public RequireComponent(Type requiredComponent, Type requiredComponent2) { m_Type0 = requiredComponent; m_Type1 = requiredComponent2; }
        public RequireComponent(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    internal static class AttributeHelperEngine
    {
        // The component types a class requires, base classes included; null when there are none.
        public static Type[] GetRequiredComponents(Type klass)
        {
            System.Collections.Generic.List<Type> result = null;
            for (Type t = klass; t != null && t != typeof(RiduRerereviz); t = t.BaseType)
            {
                object[] attributes = t.GetCustomAttributes(typeof(RequireComponent), false);
                foreach (RequireComponent required in attributes)
                {
                    if (result == null)
                        result = new System.Collections.Generic.List<Type>();
                    if (required.m_Type0 != null) result.Add(required.m_Type0);
                    if (required.m_Type1 != null) result.Add(required.m_Type1);
                    if (required.m_Type2 != null) result.Add(required.m_Type2);
                }
            }
            return result != null ? result.ToArray() : null;
        }

        public static bool CheckIsEditorScript(Type klass) { return false; }
    }

    internal class SendMouseEvents
    {
        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras) {}
    }

    public enum LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 }

    public sealed partial class Application
    {
        public delegate void LogCallback(string condition, string stackTrace, LogType type);
        static LogCallback s_LogCallback;

        public static void RegisterLogCallback(LogCallback handler) { s_LogCallback = handler; SetLogCallbackDefined(handler != null, false); }
        public static void RegisterLogCallbackThreaded(LogCallback handler) { s_LogCallback = handler; SetLogCallbackDefined(handler != null, true); }

        static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            if (s_LogCallback != null)
                s_LogCallback(logString, stackTrace, type);
        }
    }
}
