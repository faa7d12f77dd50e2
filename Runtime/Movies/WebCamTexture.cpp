#include "Runtime/Movies/WebCamTexture.h"

#include "Runtime/Images/Image.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Player/UserAuthorizationManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode)
    : BaseVideoTexture(label, mode),
      m_RequestedWidth(0),
      m_RequestedHeight(0),
      m_RequestedFPS(0.0F),
      m_IsRunning(false),
      m_PlatformData(nullptr)
{
}

WebCamTexture::~WebCamTexture() = default;

std::string WebCamTexture::GetDevice() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    // No camera is ever listed on this platform.
    return "no camera available.";
}

ColorRGBAf WebCamTexture::GetPixel(int x, int y) const
{
    if (!IsRunning())
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return ColorRGBAf(0, 0, 0, 0);
    }
    if (!IsReadable())
    {
        ErrorString("Cannot get pixels when webcam is non-readable");
        return ColorRGBAf(0, 0, 0, 0);
    }
    const ColorRGBA32 c = GetImagePixel(reinterpret_cast<const uint8_t*>(GetImageBuffer()), GetPaddedWidth(), GetDataHeight(),
                                        GetBufferTextureFormat(), GetWrapMode(), x, y);
    return ColorRGBAf(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
}

bool WebCamTexture::GetPixels(TextureFormat format, void* destination, size_t size) const
{
    const int width = GetDataWidth();
    const int height = GetDataHeight();
    if (int64_t(size) < int64_t(GetRowBytesFromWidthAndFormat(width, format)) * height)
    {
        ErrorString("Buffer is too small to get image data");
        return false;
    }
    if (GetImageBuffer() == nullptr || width <= 0 || height <= 0)
        return false;
    ImageReference source(width, height, GetPaddedWidth() * 4, GetBufferTextureFormat(), const_cast<uint32_t*>(GetImageBuffer()));
    ImageReference target(width, height, GetRowBytesFromWidthAndFormat(width, format), format, destination);
    target.BlitImage(source);
    return true;
}

bool HasAuthorization()
{
    return GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kWebCam);
}

NERIN_IMPLEMENT_CLASS(WebCamTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(WebCamTexture)
INSTANTIATE_TEMPLATE_TRANSFER(WebCamTexture)
