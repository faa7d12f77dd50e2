// The device services of a desktop: no sensors, no location, no touches; every answer is fixed.
#include "Runtime/Input/InputDeviceServices.h"

int GetOrientation() { return 0; }
int GetAccelerationCount() { return 0; }
void GetAcceleration(int, Acceleration&) {}
Vector3f GetAcceleration(int) { return Vector3f(0.0F, 0.0F, 0.0F); }
Vector3f GetRotation(int) { return Vector3f(0.0F, 0.0F, 0.0F); }
Vector3f GetPosition(int) { return Vector3f(0.0F, 0.0F, 0.0F); }
bool IsCompensatingSensors() { return false; }
void SetCompensatingSensors(bool) {}
bool IsGyroAvailable() { return false; }
bool IsGyroEnabled(int) { return false; }
void SetGyroEnabled(int, bool) {}
void SetGyroUpdateInterval(int, float) {}
float GetGyroUpdateInterval(int) { return 0.0F; }
Vector3f GetGyroRotationRate(int) { return Vector3f(0.0F, 0.0F, 0.0F); }
Vector3f GetGyroRotationRateUnbiased(int) { return Vector3f(0.0F, 0.0F, 0.0F); }
Vector3f GetGravity(int) { return Vector3f(0.0F, 0.0F, 0.0F); }
Vector3f GetUserAcceleration(int) { return Vector3f(0.0F, 0.0F, 0.0F); }
Quaternionf GetAttitude(int) { return Quaternionf(); }
int GetGyro() { return 0; }
void SetActuator(int, float) {}

namespace LocationService
{
    LocationInfo GetLastLocation() { return LocationInfo(); }
    int GetLocationStatus() { return 0; }
    int GetHeadingStatus() { return 0; }
    bool IsServiceEnabledByUser() { return true; }
    void StartUpdatingLocation() {}
    void StopUpdatingLocation() {}
    void SetDesiredAccuracy(float) {}
    void SetDistanceFilter(float) {}
    void SetHeadingUpdatesEnabled(bool) {}
    bool IsHeadingUpdatesEnabled() { return false; }
    bool IsHeadingAvailable() { return false; }
    const HeadingInfo& GetLastHeading()
    {
        static const HeadingInfo s_Heading;
        return s_Heading;
    }
}

int GetLocalNotificationCount() { return 0; }
int GetRemoteNotificationCount() { return 0; }
iPhoneLocalNotification* CopyLocalNotification(int) { return nullptr; }
iPhoneRemoteNotification* CopyRemoteNotification(int) { return nullptr; }
void ClearLocalNotifications() {}
void ClearRemoteNotifications() {}

int GetTouchCount() { return 0; }
bool GetTouch(int, Touch&) { return false; }
bool IsMultiTouchEnabled() { return false; }
void SetMultiTouchEnabled(bool) {}
