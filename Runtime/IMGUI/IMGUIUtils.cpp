#include "Runtime/IMGUI/IMGUIUtils.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Textures/Texture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Text/TextMeshGenerator2.h"

namespace
{
bool UtilsContains(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

bool UtilsIsMouseEvent(int64_t type)
{
    return type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag;
}

// What button and toggle share: true on a click.
bool UtilsDoClickable(GUIState& state, const Rectf& rect, int id)
{
    InputEvent& event = state.GetCurrentEvent();
    int& hot = state.m_EternalGUIState->m_HotControl;
    switch (IMGUI::GetEventTypeForControl(state, event, id))
    {
    case InputEvent::kMouseDown:
        if (UtilsContains(rect, event.mousePosition))
        {
            hot = id;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (hot == id)
        {
            hot = 0;
            event.type = InputEvent::kUsed;
            return UtilsContains(rect, event.mousePosition);
        }
        return false;
    case InputEvent::kMouseDrag:
        if (hot == id)
            event.type = InputEvent::kUsed;
        return false;
    case InputEvent::kKeyDown:
        if (event.character == 32 && state.m_MultiFrameGUIState.m_KeyboardControl == id)
        {
            event.type = InputEvent::kUsed;
            return true;
        }
        return false;
    default:
        return false;
    }
}
}

namespace IMGUI
{
int GetEventType(const GUIState& state, const InputEvent& event)
{
    const int type = int(event.type);
    if (state.m_OnGUIState.m_Enabled == 0)
        return (type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed) ? type : int(InputEvent::kIgnore);
    if (state.m_ClipState.GetEnabled())
        return type;
    if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == InputEvent::kDragUpdated || type == InputEvent::kDragPerform)
        return InputEvent::kIgnore;
    return type;
}

int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID)
{
    const int hot = state.m_EternalGUIState->m_HotControl;
    if (hot == 0)
        return GetEventType(state, event);
    const int type = int(event.type);
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    if (UtilsIsMouseEvent(type))
    {
        if (!enabled)
            return InputEvent::kIgnore;
        if (state.m_ClipState.GetEnabled())
            return type;
        return controlID == hot ? type : int(InputEvent::kIgnore);
    }
    if (type == InputEvent::kKeyDown || type == InputEvent::kKeyUp || type == InputEvent::kScrollWheel)
    {
        if (!enabled)
            return InputEvent::kIgnore;
        if (state.m_ClipState.GetEnabled() || controlID == hot)
            return type;
        return controlID == state.m_MultiFrameGUIState.m_KeyboardControl ? type : int(InputEvent::kIgnore);
    }
    return type;
}

TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, Font& font, int alignment, bool wordWrap, bool richText,
                                 ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition)
{
    float wrapWidth = 0.0F;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        if (imagePosition == kImageLeft)
            if (Texture* image = content.GetImage())
            {
                const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
                if (iw > 0.0F && ih > 0.0F)
                {
                    const float s = std::clamp(std::min(rect.height / ih, rect.width / iw), 0.0F, 1.0F);
                    wrapWidth -= std::floor(iw * s + 0.5F);
                }
            }
    }
    return &TextMeshGenerator2::Get(content.m_Text, &font, alignment, kAuto, wrapWidth, 16.0F, 1.0F, richText, true, color, fontSize, fontStyle);
}

bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    return GUIButton(state, rect, content, style, state.GetControlID(kButtonHint, kFocusNative, rect));
}

bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style, int controlID)
{
    if (GetEventTypeForControl(state, state.GetCurrentEvent(), controlID) == InputEvent::kRepaint)
    {
        style.Draw(state, rect, content, controlID, false);
        return false;
    }
    if (UtilsDoClickable(state, rect, controlID))
    {
        state.m_OnGUIState.m_Changed = 1;
        return true;
    }
    return false;
}

bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, GUIStyle& style)
{
    return GUIToggle(state, rect, value, content, style, state.GetControlID(kToggleHint, kFocusNative, rect));
}

bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, GUIStyle& style, int controlID)
{
    if (GetEventTypeForControl(state, state.GetCurrentEvent(), controlID) == InputEvent::kRepaint)
    {
        style.Draw(state, rect, content, controlID, value);
        return value;
    }
    if (UtilsDoClickable(state, rect, controlID))
    {
        state.m_OnGUIState.m_Changed = 1;
        return !value;
    }
    return value;
}

void GUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    InputEvent& event = state.GetCurrentEvent();
    if (event.type != InputEvent::kRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    if (!content.m_Tooltip.IsEmpty() && UtilsContains(rect, event.mousePosition) &&
        UtilsContains(state.m_ClipState.GetVisibleRect(), event.mousePosition))
        GUIStyle::SetMouseTooltip(state, content.m_Tooltip, rect);
}
}
