#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Interfaces/IGUILayers.h"
#include "Runtime/Interfaces/IGUITextureDrawing.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
class GUILayers : public IGUILayers
{
public:
    void RenderGUILayer(Behaviour& guiLayer) override
    {
        if (GUILayer* layer = dynamic_cast<GUILayer*>(&guiLayer))
            layer->RenderGUILayer();
    }
    Behaviour* HitTestGUILayer(Behaviour& guiLayer, const Vector2f& screenPoint) override
    {
        GUILayer* layer = dynamic_cast<GUILayer*>(&guiLayer);
        return layer != nullptr ? layer->HitTest(screenPoint) : nullptr;
    }
    bool HitTestGUIElement(Behaviour& guiElement, const Vector2f& screenPoint, const Camera* camera) override
    {
        GUIElement* element = dynamic_cast<GUIElement*>(&guiElement);
        return element != nullptr && element->HitTest(screenPoint, Camera::GetCameraOrWindowRect(camera));
    }
};

class GUITextureDrawingService : public IGUITextureDrawing
{
public:
    void SaveDeviceMatrices() override { m_Saved.push_back(std::make_unique<DeviceMVPMatricesState>()); }
    void RestoreDeviceMatrices() override
    {
        if (!m_Saved.empty())
            m_Saved.pop_back();
    }
    void SetupPixelCorrectCoordinates() override { ::SetupPixelCorrectCoordinates(); }
    bool GetTextureDrawSize(Object& texture, int& width, int& height) override
    {
        Texture* t = dynamic_cast<Texture*>(&texture);
        if (t == nullptr)
            return false;
        width = t->GetGLWidth();
        height = t->GetGLHeight();
        return true;
    }
    void DrawGUITexture(const Rectf& screenRect, Object& texture, const ColorRGBA32& color) override
    {
        ::DrawGUITexture(screenRect, dynamic_cast<Texture*>(&texture), color, nullptr);
    }

private:
    std::vector<std::unique_ptr<DeviceMVPMatricesState>> m_Saved;
};

GUILayers s_GUILayers;
GUITextureDrawingService s_GUITextureDrawing;

const EngineEventBinding kRenderLayersEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { InstallRenderLayersServices(); }},
};
}

void AddRenderLayersClassesToRegistry()
{
    AddImplementedClass(ClassID(GUIElement), &GUIElement::RegisterClass, &RegisterClass_GUIElement);
    AddImplementedClass(ClassID(GUILayer), &GUILayer::RegisterClass, &RegisterClass_GUILayer);
    AddImplementedClass(ClassID(GUIText), &GUIText::RegisterClass, &RegisterClass_GUIText);
    AddImplementedClass(ClassID(GUITexture), &GUITexture::RegisterClass, &RegisterClass_GUITexture);
}

void InstallRenderLayersServices()
{
    SetIGUILayers(&s_GUILayers);
    SetIGUITextureDrawing(&s_GUITextureDrawing);
}

const EngineModule kRenderLayersModule = {
    .name = "RenderLayers",
    .addClasses = &AddRenderLayersClassesToRegistry,
    .events = kRenderLayersEvents,
};
