#pragma once
// The GUI layers, GUI texts and GUI textures of a scene description's game objects (the "guilayer",
// "guitext" and "guitexture" lines, SceneKeywords.h). A game object has at most one GUI element.

#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

struct SceneGUITextDescription
{
    bool hasGUIText = false;
    std::string text;
    // A font of the description; empty: the built-in font.
    std::string font;
    int anchor = 0;
    int alignment = 0;
    int fontSize = 0;
    Vector2f pixelOffset = Vector2f(0.0F, 0.0F);
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    bool pixelCorrect = true;
};

struct SceneGUITextureDescription
{
    bool hasGUITexture = false;
    std::string texture;
    float inset[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    int borders[4] = {0, 0, 0, 0};  // left, right, top, bottom
    ColorRGBAf color = ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F);
};

struct SceneGUILayerDescription
{
    bool hasGUILayer = false;
};
