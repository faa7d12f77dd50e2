#pragma once
// GUIContent: the text, tooltip and image of a GUI control. The text and tooltip are owned or borrowed
// from a script string; the image is a texture's instance ID (0 = none). Main thread only.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Text/UTF16String.h"

class Texture;

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    int m_Image = 0;

    GUIContent() = default;
    GUIContent(const GUIContent& other) = default;
    GUIContent& operator=(const GUIContent& other) = default;
    // The image when its instance ID resolves to a live texture; null otherwise.
    Texture* GetImage() const;
    void Clear()
    {
        m_Text = UTF16String();
        m_Tooltip = UTF16String();
        m_Image = 0;
    }
};

// The texture with that instance ID (loaded when needed); null for 0 and for objects that are no texture.
Texture* GUIContentImageFromInstanceID(int instanceID);

// Fills the one shared content from a script GUIContent (fields m_Text, m_Image, m_Tooltip) and returns
// it; valid until the next conversion. The strings are borrowed and pinned while the shared content holds
// them. A null object logs "GUIContent is null. Use GUIContent.none." and gives the emptied content.
GUIContent& MonoGUIContentToCPP(ScriptingObjectPtr content);
// Releases the pins of the shared content (at shutdown).
void ReleaseTempGUIContent();
