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

    // Once a frame: what lies under the mouse, seen through each camera, gets OnMouseEnter, OnMouseOver,
    // OnMouseExit, and with the left button OnMouseDown, OnMouseDrag, OnMouseUp and OnMouseUpAsButton.
    // Two things are followed apart: the GUI element under the mouse (through a camera's GUI layer) and
    // the object whose collider the ray from the camera hits first; where several cameras see the mouse
    // the last one in drawing order (the highest depth) decides. A hit collider that belongs to a
    // rigidbody speaks for the rigidbody's object.
    internal class SendMouseEvents
    {
        struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            public void SendMessage(string name) { target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver); }
            // Both still alive: a destroyed object or camera compares equal to null.
            public bool IsSet { get { return target != null && camera != null; } }
            public static bool Compare(HitInfo lhs, HitInfo rhs) { return lhs.target == rhs.target && lhs.camera == rhs.camera; }
        }

        const int kHitGUIElement = 0;
        const int kHitCollider = 1;
        static readonly HitInfo[] s_LastHit = new HitInfo[2];
        static readonly HitInfo[] s_MouseDownHit = new HitInfo[2];
        static readonly HitInfo[] s_CurrentHit = new HitInfo[2];

        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            for (int i = 0; i < s_CurrentHit.Length; ++i)
                s_CurrentHit[i] = new HitInfo();

            // The GUI took the mouse this frame: nothing under it is hit, so exits and releases still go out.
            if (mouseUsed == 0)
            {
                Camera[] cameras = Camera.allCameras;
                for (int c = 0; c < cameras.Length; ++c)
                {
                    Camera camera = cameras[c];
                    if (camera == null)
                        continue;
                    if (skipRTCameras != 0 && camera.targetTexture != null)
                        continue;
                    if (!camera.pixelRect.Contains(mousePosition))
                        continue;

                    GUILayer layer = camera.GetComponent<GUILayer>();
                    if (layer != null)
                    {
                        GUIElement element = layer.HitTest(mousePosition);
                        if (element != null)
                        {
                            s_CurrentHit[kHitGUIElement].target = element.gameObject;
                            s_CurrentHit[kHitGUIElement].camera = camera;
                        }
                        else
                        {
                            s_CurrentHit[kHitGUIElement] = new HitInfo();
                        }
                    }

                    int eventMask = camera.eventMask;
                    if (eventMask == 0)
                        continue;
                    Ray ray = camera.ScreenPointToRay(mousePosition);
                    // As far as the far clip plane, measured along the camera's view direction.
                    float along = Vector3.Dot(ray.direction, camera.transform.forward);
                    float distance = Mathf.Approximately(along, 0.0F) ? Mathf.Infinity
                                                                         : Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / along);
                    RaycastHit hit;
                    if (Physics.Raycast(ray, out hit, distance, camera.cullingMask & eventMask & Physics.kDefaultRaycastLayers))
                    {
                        Rigidbody body = hit.collider.attachedRigidbody;
                        s_CurrentHit[kHitCollider].target = body != null ? body.gameObject : hit.collider.gameObject;
                        s_CurrentHit[kHitCollider].camera = camera;
                    }
                    else if (camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.SolidColor)
                    {
                        // A camera that paints its whole rectangle hides what cameras before it saw.
                        s_CurrentHit[kHitCollider] = new HitInfo();
                    }
                }
            }

            for (int i = 0; i < s_CurrentHit.Length; ++i)
                SendEvents(i, s_CurrentHit[i]);
        }

        static void SendEvents(int i, HitInfo hit)
        {
            bool mouseDownThisFrame = Input.GetMouseButtonDown(0);
            bool mousePressed = Input.GetMouseButton(0);

            if (mouseDownThisFrame)
            {
                if (hit.IsSet)
                {
                    s_MouseDownHit[i] = hit;
                    s_MouseDownHit[i].SendMessage("OnMouseDown");
                }
            }
            else if (!mousePressed)
            {
                if (s_MouseDownHit[i].IsSet)
                {
                    if (HitInfo.Compare(hit, s_MouseDownHit[i]))
                        s_MouseDownHit[i].SendMessage("OnMouseUpAsButton");
                    s_MouseDownHit[i].SendMessage("OnMouseUp");
                }
                s_MouseDownHit[i] = new HitInfo();
            }
            else if (s_MouseDownHit[i].IsSet)
            {
                s_MouseDownHit[i].SendMessage("OnMouseDrag");
            }

            if (HitInfo.Compare(hit, s_LastHit[i]))
            {
                if (hit.IsSet)
                    hit.SendMessage("OnMouseOver");
            }
            else
            {
                if (s_LastHit[i].IsSet)
                    s_LastHit[i].SendMessage("OnMouseExit");
                if (hit.IsSet)
                {
                    hit.SendMessage("OnMouseEnter");
                    hit.SendMessage("OnMouseOver");
                }
            }
            s_LastHit[i] = hit;
        }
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
