#pragma once
// The device services scripts may ask for on handheld platforms: orientation, accelerometer, gyroscope,
// location and compass, sensor compensation, actuators, advertisements and notifications. The engine
// declares them here and each platform implements them; on this desktop platform every one is inert
// with fixed answers (no orientation, no events, zero vectors, an identity attitude, services stopped),
// so that scripts written for other platforms run and find no such hardware. Main thread.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct Acceleration
{
    Vector3f acceleration;
    float deltaTime = 0.0F;
};

int GetOrientation();
int GetAccelerationCount();
// Leaves `out` unchanged.
void GetAcceleration(int index, Acceleration& out);
Vector3f GetAcceleration(int index);
Vector3f GetRotation(int index);
Vector3f GetPosition(int index);
bool IsCompensatingSensors();
void SetCompensatingSensors(bool compensate);
bool IsGyroAvailable();
bool IsGyroEnabled(int index);
void SetGyroEnabled(int index, bool enabled);
void SetGyroUpdateInterval(int index, float seconds);
float GetGyroUpdateInterval(int index);
Vector3f GetGyroRotationRate(int index);
Vector3f GetGyroRotationRateUnbiased(int index);
Vector3f GetGravity(int index);
Vector3f GetUserAcceleration(int index);
Quaternionf GetAttitude(int index);
int GetGyro();
void SetActuator(int index, float value);

namespace LocationService
{
    struct LocationInfo
    {
        double timestamp = 0.0;
        float latitude = 0.0F;
        float longitude = 0.0F;
        float altitude = 0.0F;
        float horizontalAccuracy = 0.0F;
        float verticalAccuracy = 0.0F;
    };
    struct HeadingInfo
    {
        float magneticHeading = 0.0F;
        float trueHeading = 0.0F;
        Vector3f raw;
        float accuracy = 0.0F;
        double timestamp = 0.0;
    };

    LocationInfo GetLastLocation();
    int GetLocationStatus();
    int GetHeadingStatus();
    bool IsServiceEnabledByUser();
    void StartUpdatingLocation();
    void StopUpdatingLocation();
    void SetDesiredAccuracy(float metres);
    void SetDistanceFilter(float metres);
    void SetHeadingUpdatesEnabled(bool enabled);
    bool IsHeadingUpdatesEnabled();
    bool IsHeadingAvailable();
    // One process-wide record.
    const HeadingInfo& GetLastHeading();
}

class iPhoneADBannerView
{
public:
    iPhoneADBannerView() {}
    ~iPhoneADBannerView() {}
    void Show() {}
    void Hide() {}
    void SetRequiredSizeIdentifiers(const std::vector<int>&) {}
    std::vector<int> GetRequiredSizeIdentifiers() const { return {}; }
    void SetCurrentSizeIdentifier(int) {}
    int GetCurrentSizeIdentifier() const { return 0; }
    void SetAutoSize(bool) {}
    bool IsAutoSize() const { return false; }
    void CancelAction() {}
    void SetPosition(const Vector2f&) {}
    Vector2f GetPosition() const { return Vector2f(0.0F, 0.0F); }
    void SetAutoPosition(int) {}
    int GetAutoPosition() const { return 0; }
    int GetError() const { return 0; }
    bool IsVisible() const { return false; }
    bool IsLoaded() const { return false; }
    bool IsActionInProgress() const { return false; }
    static Vector2f GetSizeFromSizeIdentifier(int) { return Vector2f(0.0F, 0.0F); }
};

class iPhoneADInterstitialAd
{
public:
    iPhoneADInterstitialAd() {}
    ~iPhoneADInterstitialAd() {}
    void CancelAction() {}
    bool IsLoaded() const { return false; }
    bool IsActionInProgress() const { return false; }
    bool Present() { return false; }
    bool IsPresented() const { return false; }
    int GetError() const { return 0; }
};

// A notification that refers to no platform object.
class iPhoneLocalNotification
{
public:
    iPhoneLocalNotification() {}
    explicit iPhoneLocalNotification(void* platformNotification) {}
    iPhoneLocalNotification(const iPhoneLocalNotification&) {}
    iPhoneLocalNotification& operator=(const iPhoneLocalNotification&) { return *this; }
    ~iPhoneLocalNotification() {}

    void SetFireDate(double) {}
    double GetFireDate() const { return 0.0; }
    void SetTimeZone(const char*) {}
    const char* GetTimeZone() const { return nullptr; }
    void SetRepeatInterval(int) {}
    int GetRepeatInterval() const { return 0; }
    void SetRepeatCalendar(const char*) {}
    const char* GetRepeatCalendar() const { return nullptr; }
    void SetAlertBody(const char*) {}
    const char* GetAlertBody() const { return nullptr; }
    void SetAlertAction(const char*) {}
    const char* GetAlertAction() const { return nullptr; }
    void HasAction(bool) {}
    bool HasAction() const { return false; }
    void SetAlertLaunchImage(const char*) {}
    const char* GetAlertLaunchImage() const { return nullptr; }
    void SetApplicationIconBadgeNumber(int) {}
    int GetApplicationIconBadgeNumber() const { return 0; }
    void SetSoundName(const char*) {}
    const char* GetSoundName() const { return nullptr; }
    static const char* GetDefaultSoundName() { return nullptr; }
    void SetUserInfo(void*) {}
    void* GetUserInfo() const { return nullptr; }
    void Schedule() {}
    void PresentNow() {}
    void Cancel() {}
    static void CancelAll() {}
    static std::vector<iPhoneLocalNotification*> GetScheduled() { return {}; }
};

// An empty record: two empty strings, zero numbers, no user data.
class iPhoneRemoteNotification
{
public:
    iPhoneRemoteNotification() {}
    explicit iPhoneRemoteNotification(void* platformDictionary) {}
    iPhoneRemoteNotification(const iPhoneRemoteNotification&) {}
    iPhoneRemoteNotification& operator=(const iPhoneRemoteNotification&) { return *this; }
    ~iPhoneRemoteNotification() {}

    static void Register(int types) {}
    static void Unregister() {}
    static void SetDeviceToken(const void*, int) {}
    static void SetError(const char*) {}
    const char* GetAlertBody() const { return nullptr; }
    const char* GetSoundName() const { return nullptr; }
    void* GetUserInfo() const { return nullptr; }
    bool HasAction() const { return false; }
    int GetApplicationIconBadgeNumber() const { return 0; }
    static int GetEnabledTypes() { return 0; }
    static const void* GetDeviceToken() { return nullptr; }
    static int GetDeviceTokenLength() { return 0; }
    static const char* GetError() { return nullptr; }
};

int GetLocalNotificationCount();
int GetRemoteNotificationCount();
iPhoneLocalNotification* CopyLocalNotification(int index);
iPhoneRemoteNotification* CopyRemoteNotification(int index);
void ClearLocalNotifications();
void ClearRemoteNotifications();

struct Touch;
// Touch input, which this platform does not have: no touches, multi-touch off.
int GetTouchCount();
bool GetTouch(int index, Touch& touch);
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
