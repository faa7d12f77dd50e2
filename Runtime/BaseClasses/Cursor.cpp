#include "Runtime/BaseClasses/Cursor.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/ICursors.h"
#include "Runtime/Interfaces/IGUITextureDrawing.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

namespace Cursors
{
Rectf CalculateSoftwareCursorRect(float mouseX, float mouseY, float hotspotX, float hotspotY, int textureWidth,
                                  int textureHeight)
{
    float left = (float)(int)(mouseX - hotspotX);
    float top = (float)(int)(mouseY + hotspotY);
    return Rectf(left, top, (float)textureWidth, -(float)textureHeight);
}

void RenderSoftwareCursor()
{
    ICursors* cursors = GetICursors();
    if (cursors == nullptr)
        return;
    Object* texture = PPtr<Object>(cursors->GetSoftwareCursorTextureID());
    if (texture == nullptr)
        return;
    IScreenManager* screen = GetIScreenManager();
    if (screen == nullptr || !screen->GetShowCursor())
        return;
    IGUITextureDrawing* drawing = GetIGUITextureDrawing();
    if (drawing == nullptr)
        return;

    drawing->SaveDeviceMatrices();
    drawing->SetupPixelCorrectCoordinates();

    float mouseX = 0.0f, mouseY = 0.0f;
    if (IInputManager* input = GetIInputManager())
        input->GetMousePosition(mouseX, mouseY);
    float hotspotX = 0.0f, hotspotY = 0.0f;
    cursors->GetCursorHotspot(hotspotX, hotspotY);

    int width = 0, height = 0;
    if (drawing->GetTextureDrawSize(*texture, width, height))
    {
        Rectf rect = CalculateSoftwareCursorRect(mouseX, mouseY, hotspotX, hotspotY, width, height);
        drawing->DrawGUITexture(rect, *texture, ColorRGBA32(128, 128, 128, 128));
    }
    drawing->RestoreDeviceMatrices();
}
}
