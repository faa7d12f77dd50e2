#include "Runtime/Movies/WebCamTexture.h"

#include "Runtime/Player/UserAuthorizationManager.h"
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

bool HasAuthorization()
{
    return GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kWebCam);
}

NERIN_IMPLEMENT_CLASS(WebCamTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(WebCamTexture)
INSTANTIATE_TEMPLATE_TRANSFER(WebCamTexture)
