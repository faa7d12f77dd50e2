#pragma once
// The current text font and text-drawing material of the GUI, and text measured with the GUI's default
// settings (tab size 16, line spacing 1, no rich text, pixel correct, white, the font's own size and
// style) through the layout cache. The built-in default font is the resource "Arial.ttf" of class Font,
// looked up on first use and kept; once the built-in resources are registered, a missing one is not
// looked up again. Main thread only.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class UTF16String;
namespace Nerin
{
class Material;
}

// The built-in default font; null (without a message) while the resource is missing.
Font* GetBuiltinDefaultFont();

// Remembers the font (null for none) as the current text font.
void SetTextFont(Font* font);
// The current text font, else the built-in default font; logs "Couldn't load default font or font
// material!" on every call that finds no default font or no usable material for it.
Font* GetTextFont();
void SetDrawTextMaterial(Nerin::Material* material);
// Null when none is set.
Nerin::Material* GetDrawTextMaterial();

// Width and height of the text without word wrap.
Vector2f CalcTextSize(const UTF16String& text);
// Height of the text wrapped at `width`.
float CalcTextHeight(const UTF16String& text, float width);
// Where the cursor before character `index` sits inside the rectangle, the text laid out with the anchor
// and, with word wrap, the rectangle's width.
Vector2f GetCursorPosition(const Rectf& rect, const UTF16String& text, int anchor, bool wordWrap, int index);
