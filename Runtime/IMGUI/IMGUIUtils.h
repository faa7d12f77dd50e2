#pragma once
// What the script GUI calls most: the event type as GUI code and as one control sees it (hiding
// events a control must not react to), the text layout of a content, and the native button, toggle and
// label. Main thread only.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Font;
class GUIState;
class GUIStyle;
class InputEvent;
class TextMeshGenerator2;

namespace IMGUI
{
const int kButtonHint = 2001146706;
const int kToggleHint = -1784436876;

int GetEventType(const GUIState& state, const InputEvent& event);
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID);
// Null for word wrap with image only.
TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, Font& font, int alignment, bool wordWrap, bool richText,
                                 ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition);
bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style, int controlID);
bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, GUIStyle& style);
bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, GUIStyle& style, int controlID);
void GUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
}
