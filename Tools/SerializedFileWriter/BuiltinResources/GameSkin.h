#pragma once
// The game skin of the default resources: "GameSkin/GameSkin.guiskin", a script behaviour (class 114)
// of the engine's GUISkin script holding the built-in controls' styles, and the 26 textures its styles
// draw with ("GameSkin/box.png" and the rest, local IDs 11001 to 11026). The skin is stored in the
// managed GUISkin layout: the behaviour's engine fields, then m_Font, the seven control styles, the
// custom styles (sliders and scroll bars) and m_Settings, each style in the GUI style's own layout.

#include <cstdint>
#include <string>
#include <vector>

class Object;
class SerializedFileBuilder;

// One texture of the skin: its asset name (without "GameSkin/" and ".png") and size in pixels.
struct GameSkinTexture
{
    const char* name;
    int width, height;
};

// The skin's textures in local-ID order, from 11001.
const std::vector<GameSkinTexture>& GetGameSkinTextures();
// Pixel (x, y) of the texture at `index` of that list, as RGBA bytes; y counts from the bottom row.
uint32_t GameSkinTexturePixel(int index, int x, int y);

// Adds the textures and the skin; the script asset "GUISkin" (12001) and the built-in font (10102) must
// be in the file already, among the objects of `made`. The textures made are appended to `made`. False
// with a message on failure.
bool AddGameSkin(SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error);
