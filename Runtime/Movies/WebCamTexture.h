#pragma once
// WebCamTexture: the video texture whose picture would come from a camera. This player has no camera
// back end: the class exists so that levels and scripts using it load and run, but it finds no device,
// never starts and never shows a frame. Play leaves the playing flag clear, so the per-frame update of
// video textures never calls its Update. The requested size, frame rate and device name are plain storage
// for the script accessors; nothing acts on them. Its stored form is the texture's own (the name).

#include <string>

#include "Runtime/Movies/BaseVideoTexture.h"
#include "Runtime/Utilities/dynamic_array.h"

// The record of one camera handed to scripts; the managed device record holds no fields yet, and no
// camera is ever listed here.
struct MonoWebCamDevice
{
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
    const std::string& GetDevice() const { return m_DeviceName; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    bool IsRunning() const { return m_IsRunning; }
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
