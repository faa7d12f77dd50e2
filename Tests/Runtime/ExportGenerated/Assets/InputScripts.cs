using System;
using System.Globalization;
using System.Reflection;
using NerinEngine;

// Every input call, its value or the exception it raised, as checks.
public static class InputScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : Text(value);
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    static string Text(object value)
    {
        if (value is float)
            return ((float)value).ToString("R", CultureInfo.InvariantCulture);
        if (value is double)
            return ((double)value).ToString("R", CultureInfo.InvariantCulture);
        if (value is Vector2)
        {
            Vector2 v = (Vector2)value;
            return "(" + Text(v.x) + ", " + Text(v.y) + ")";
        }
        if (value is Vector3)
        {
            Vector3 v = (Vector3)value;
            return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")";
        }
        if (value is Quaternion)
        {
            Quaternion q = (Quaternion)value;
            return "(" + Text(q.x) + ", " + Text(q.y) + ", " + Text(q.z) + ", " + Text(q.w) + ")";
        }
        return value.ToString();
    }

    public static string Keys()
    {
        return new Checks()
            .Add("GetKey None", Outcome(() => Input.GetKey(KeyCode.None)))
            .Add("GetKeyDown None", Outcome(() => Input.GetKeyDown(KeyCode.None)))
            .Add("GetKeyUp None", Outcome(() => Input.GetKeyUp(KeyCode.None)))
            .Add("GetKey 570", Outcome(() => Input.GetKey((KeyCode)570)))
            .Add("GetKey -1", Outcome(() => Input.GetKey((KeyCode)(-1))))
            .Add("GetKeyDown 570", Outcome(() => Input.GetKeyDown((KeyCode)570)))
            .Add("GetKeyUp -1", Outcome(() => Input.GetKeyUp((KeyCode)(-1))))
            .Add("GetKey 569", Outcome(() => Input.GetKey((KeyCode)569)))
            .Add("GetKeyDown 569", Outcome(() => Input.GetKeyDown((KeyCode)569)))
            .Add("GetKeyUp 569", Outcome(() => Input.GetKeyUp((KeyCode)569)))
            .Add("GetKey A", Outcome(() => Input.GetKey(KeyCode.A)))
            .Add("GetKeyDown A", Outcome(() => Input.GetKeyDown(KeyCode.A)))
            .Add("GetKeyUp A", Outcome(() => Input.GetKeyUp(KeyCode.A)))
            .Add("GetKey B", Outcome(() => Input.GetKey(KeyCode.B)))
            .Add("GetKeyDown B", Outcome(() => Input.GetKeyDown(KeyCode.B)))
            .Add("GetKeyUp B", Outcome(() => Input.GetKeyUp(KeyCode.B)))
            .Add("GetKey a", Outcome(() => Input.GetKey("a")))
            .Add("GetKey c", Outcome(() => Input.GetKey("c")))
            .Add("GetKeyDown b", Outcome(() => Input.GetKeyDown("b")))
            .Add("GetKeyUp b", Outcome(() => Input.GetKeyUp("b")))
            .Add("GetKey unknown", Outcome(() => Input.GetKey("no such key")))
            .Add("GetKeyDown unknown", Outcome(() => Input.GetKeyDown("Space")))
            .Add("GetKeyUp unknown", Outcome(() => Input.GetKeyUp("")))
            .Add("GetMouseButton 0", Outcome(() => Input.GetMouseButton(0)))
            .Add("GetMouseButton 1", Outcome(() => Input.GetMouseButton(1)))
            .Add("GetMouseButtonDown 1", Outcome(() => Input.GetMouseButtonDown(1)))
            .Add("GetMouseButtonUp 1", Outcome(() => Input.GetMouseButtonUp(1)))
            .Add("GetMouseButton 246", Outcome(() => Input.GetMouseButton(246)))
            .Add("GetMouseButton 247", Outcome(() => Input.GetMouseButton(247)))
            .Add("GetMouseButtonDown -1", Outcome(() => Input.GetMouseButtonDown(-1)))
            .Add("anyKey", Outcome(() => Input.anyKey))
            .Add("anyKeyDown", Outcome(() => Input.anyKeyDown))
            .ToString();
    }

    public static string Axes()
    {
        return new Checks()
            .Add("GetAxis Horizontal", Outcome(() => Input.GetAxis("Horizontal")))
            .Add("GetAxisRaw Horizontal", Outcome(() => Input.GetAxisRaw("Horizontal")))
            .Add("GetAxis non-ASCII", Outcome(() => Input.GetAxis("Ger\u00e4t \u2192")))
            .Add("GetAxisRaw non-ASCII", Outcome(() => Input.GetAxisRaw("Ger\u00e4t \u2192")))
            .Add("GetAxis unknown", Outcome(() => Input.GetAxis("Nothing")))
            .Add("GetAxis null", Outcome(() => Input.GetAxis(null)))
            .Add("GetAxis long", Outcome(() => Input.GetAxis(new string('x', 300))))
            .Add("GetButton Fire1", Outcome(() => Input.GetButton("Fire1")))
            .Add("GetButtonDown Fire1", Outcome(() => Input.GetButtonDown("Fire1")))
            .Add("GetButtonUp Fire1", Outcome(() => Input.GetButtonUp("Fire1")))
            .Add("GetButton Jump", Outcome(() => Input.GetButton("Jump")))
            .Add("GetButtonUp Jump", Outcome(() => Input.GetButtonUp("Jump")))
            .Add("GetButton unknown", Outcome(() => Input.GetButton("Nothing")))
            .ToString();
    }

    public static string MouseTextAndComposition()
    {
        Checks checks = new Checks()
            .Add("mousePosition", Outcome(() => Input.mousePosition))
            .Add("mousePresent", Outcome(() => Input.mousePresent))
            .Add("inputString", Outcome(() => Input.inputString))
            .Add("compositionString", Outcome(() => Input.compositionString))
            .Add("imeIsSelected", Outcome(() => Input.imeIsSelected))
            .Add("joysticks", Outcome(() => Input.GetJoystickNames().Length));
        Input.imeCompositionMode = IMECompositionMode.On;
        Input.compositionCursorPos = new Vector2(3.5F, -7F);
        Input.eatKeyPressOnTextFieldFocus = false;
        Input.simulateMouseWithTouches = false;
        checks.Add("imeCompositionMode", Outcome(() => Input.imeCompositionMode))
            .Add("compositionCursorPos", Outcome(() => Input.compositionCursorPos))
            .Add("eatKeyPressOnTextFieldFocus", Outcome(() => Input.eatKeyPressOnTextFieldFocus))
            .Add("simulateMouseWithTouches", Outcome(() => Input.simulateMouseWithTouches))
            .Add("GetKey A before reset", Outcome(() => Input.GetKey(KeyCode.A)));
        Input.ResetInputAxes();
        return checks.Add("GetKey A after reset", Outcome(() => Input.GetKey(KeyCode.A)))
            .Add("GetAxis Horizontal after reset", Outcome(() => Input.GetAxis("Horizontal")))
            .ToString();
    }

    public static string Sensors()
    {
        Checks checks = new Checks()
            .Add("touchCount", Outcome(() => Input.touchCount))
            .Add("GetTouch 0", Outcome(() => Input.GetTouch(0)))
            .Add("GetTouch -1", Outcome(() => Input.GetTouch(-1)))
            .Add("touches", Outcome(() => Input.touches.Length))
            .Add("accelerationEventCount", Outcome(() => Input.accelerationEventCount))
            .Add("GetAccelerationEvent 0", Outcome(() => Input.GetAccelerationEvent(0)))
            .Add("acceleration", Outcome(() => Input.acceleration))
            .Add("deviceOrientation", Outcome(() => Input.deviceOrientation))
            .Add("isGyroAvailable", Outcome(() => Input.isGyroAvailable));
        Input.multiTouchEnabled = true;
        Input.compensateSensors = true;
        Input.gyro.enabled = true;
        Input.gyro.updateInterval = 0.5F;
        Input.compass.enabled = true;
        Input.location.Start(1F, 2F);
        return checks.Add("multiTouchEnabled", Outcome(() => Input.multiTouchEnabled))
            .Add("compensateSensors", Outcome(() => Input.compensateSensors))
            .Add("gyro rotationRate", Outcome(() => Input.gyro.rotationRate))
            .Add("gyro rotationRateUnbiased", Outcome(() => Input.gyro.rotationRateUnbiased))
            .Add("gyro gravity", Outcome(() => Input.gyro.gravity))
            .Add("gyro userAcceleration", Outcome(() => Input.gyro.userAcceleration))
            .Add("gyro attitude", Outcome(() => Input.gyro.attitude))
            .Add("gyro enabled", Outcome(() => Input.gyro.enabled))
            .Add("gyro updateInterval", Outcome(() => Input.gyro.updateInterval))
            .Add("location isEnabledByUser", Outcome(() => Input.location.isEnabledByUser))
            .Add("location status", Outcome(() => Input.location.status))
            .Add("location lastData", Outcome(() => Input.location.lastData.latitude + Input.location.lastData.altitude))
            .Add("location stop", Outcome(() => { Input.location.Stop(); return Input.location.status; }))
            .Add("compass magneticHeading", Outcome(() => Input.compass.magneticHeading))
            .Add("compass trueHeading", Outcome(() => Input.compass.trueHeading))
            .Add("compass rawVector", Outcome(() => Input.compass.rawVector))
            .Add("compass timestamp", Outcome(() => Input.compass.timestamp))
            .Add("compass enabled", Outcome(() => Input.compass.enabled))
            .ToString();
    }

    // The touch record's pointer lookup: the wrapper of the engine object at the address.
    public static string TouchPointerLookup()
    {
        GameObject go = new GameObject("touched");
        FieldInfo cached = typeof(NerinEngine.Object).GetField("m_CachedPtr", BindingFlags.NonPublic | BindingFlags.Instance);
        MethodInfo lookup = typeof(Touch).GetMethod("Internal_GetPtr", BindingFlags.NonPublic | BindingFlags.Static);
        object found = lookup.Invoke(null, new object[] { cached.GetValue(go) });
        object none = lookup.Invoke(null, new object[] { IntPtr.Zero });
        string result = new Checks().Add("same wrapper", ReferenceEquals(found, go)).Add("zero", none == null ? "null" : "not null").ToString();
        NerinEngine.Object.DestroyImmediate(go);
        return result;
    }
}
