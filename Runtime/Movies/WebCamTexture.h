#pragma once
// WebCamTexture: the video texture whose picture would come from a camera. This player has no camera
// back end: the class exists so that levels and scripts using it load and run, but it finds no device,
// never starts and never shows a frame. Play leaves the playing flag clear, so the per-frame update of
// video textures never calls its Update. The requested size, frame rate and device name are plain storage
// for the script accessors; nothing acts on them. Its stored form is the texture's own (the name).

#include <cstddef>
#include <string>

#include "Runtime/Movies/BaseVideoTexture.h"
#include "Runtime/Utilities/dynamic_array.h"

class ColorRGBAf;
struct MonoString;

// The record of one camera handed to scripts, as the managed WebCamDevice lays it out: the name, then
// the platform's flags. No camera is ever listed here.
struct MonoWebCamDevice
{
    MonoString* name = nullptr;
    int flags = 0;
};

class WebCamTexture : public BaseVideoTexture
{
    NERIN_DECLARE_OBJECT(WebCamTexture, BaseVideoTexture)
    DECLARE_OBJECT_SERIALIZE(WebCamTexture)
public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    void Update() override {}
    void Play() override {}
    void Pause() override {}
    void Stop() override {}

    // No camera is opened.
    void Create() {}

    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    // The stored name; else the first camera's; "no camera available." when there is none.
    std::string GetDevice() const;
    const std::string& GetStoredDevice() const { return m_DeviceName; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    bool IsRunning() const { return m_IsRunning; }
    // The pixel at (x, y) with the texture's wrap mode, as 0..1 channels; zeros with an error when the
    // camera is not running or not readable.
    ColorRGBAf GetPixel(int x, int y) const;
    // The picture converted into `destination` (`size` bytes) in the format; false with an error when it
    // does not fit.
    bool GetPixels(TextureFormat format, void* destination, size_t size) const;
    // Camera state of a back end; always null here.
    void* GetPlatformData() const { return m_PlatformData; }

    // There are no cameras to enumerate.
    static void InitDeviceList() {}
    // Leaves the list as it is: a caller passing an empty list gets no devices.
    static void GetDeviceNames(dynamic_array<MonoWebCamDevice>& devices, bool forceUpdate) {}

private:
    int m_RequestedWidth;
    int m_RequestedHeight;
    float m_RequestedFPS;
    std::string m_DeviceName;
    bool m_IsRunning;
    void* m_PlatformData;
};

template <class TransferFunction> void WebCamTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Whether scripts may use a camera: the camera bit of the user's granted permissions.
bool HasAuthorization();

void RegisterClass_WebCamTexture();
