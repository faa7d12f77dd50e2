#include "Tools/SerializedFileWriter/BuiltinResources/GameSkin.h"

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/StoredGUIStyle.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scripts/StoredScriptRecord.h"

namespace
{
const int kGameSkinFileID = 11000;
const int kFirstTextureFileID = 11001;
const int kSkinScriptFileID = 12001;
const int kSkinFontFileID = 10102;
const int kRiduRererevizClassID = 114;

// How a texture is drawn: a framed panel with a vertical gradient, optionally with a check mark or a
// round knob in the middle.
enum class Mark { None, Check, Knob };
struct TextureLook
{
    GameSkinTexture texture;
    uint32_t top, bottom, edge;  // 0xRRGGBBAA
    Mark mark;
};

// Names in the order of the built-in resource table's entries 11001 to 11026.
const TextureLook kTextureLooks[] = {
    { { "box", 12, 12 }, 0x3A3A3ADC, 0x2E2E2EDC, 0x1A1A1AF0, Mark::None },
    { { "button active", 12, 12 }, 0x3C3C3CFF, 0x525252FF, 0x202020FF, Mark::None },
    { { "button hover", 12, 12 }, 0x707070FF, 0x585858FF, 0x282828FF, Mark::None },
    { { "button on hover", 12, 12 }, 0x5A7AA8FF, 0x40608CFF, 0x1C2C44FF, Mark::None },
    { { "button on", 12, 12 }, 0x4A6A98FF, 0x34547CFF, 0x1C2C44FF, Mark::None },
    { { "button", 12, 12 }, 0x626262FF, 0x4A4A4AFF, 0x202020FF, Mark::None },
    { { "horizontal scrollbar thumb", 16, 12 }, 0x6A6A6AFF, 0x525252FF, 0x202020FF, Mark::None },
    { { "horizontal scrollbar", 16, 12 }, 0x262626C8, 0x2E2E2EC8, 0x141414E0, Mark::None },
    { { "horizontalslider", 16, 6 }, 0x242424FF, 0x303030FF, 0x141414FF, Mark::None },
    { { "slider thumb active", 12, 12 }, 0x9A9A9AFF, 0xB4B4B4FF, 0x303030FF, Mark::Knob },
    { { "slider thumb", 12, 12 }, 0xB4B4B4FF, 0x909090FF, 0x303030FF, Mark::Knob },
    { { "slidert humb hover", 12, 12 }, 0xD0D0D0FF, 0xA8A8A8FF, 0x303030FF, Mark::Knob },
    { { "toggle active", 14, 14 }, 0x3C3C3CFF, 0x525252FF, 0x202020FF, Mark::None },
    { { "toggle hover", 14, 14 }, 0x707070FF, 0x585858FF, 0x282828FF, Mark::None },
    { { "toggle on hover", 14, 14 }, 0x707070FF, 0x585858FF, 0x282828FF, Mark::Check },
    { { "toggle on", 14, 14 }, 0x626262FF, 0x4A4A4AFF, 0x202020FF, Mark::Check },
    { { "toggle on active", 14, 14 }, 0x3C3C3CFF, 0x525252FF, 0x202020FF, Mark::Check },
    { { "toggle", 14, 14 }, 0x626262FF, 0x4A4A4AFF, 0x202020FF, Mark::None },
    { { "vertical scrollbar thumb", 12, 16 }, 0x6A6A6AFF, 0x525252FF, 0x202020FF, Mark::None },
    { { "vertical scrollbar", 12, 16 }, 0x262626C8, 0x2E2E2EC8, 0x141414E0, Mark::None },
    { { "verticalslider", 6, 16 }, 0x242424FF, 0x303030FF, 0x141414FF, Mark::None },
    { { "window on", 32, 32 }, 0x4A4A4AF8, 0x303030F8, 0x5A7AA8FF, Mark::None },
    { { "window", 32, 32 }, 0x404040F0, 0x2A2A2AF0, 0x181818FF, Mark::None },
    { { "textfield", 12, 12 }, 0x1E1E1EFF, 0x262626FF, 0x101010FF, Mark::None },
    { { "textfield on", 12, 12 }, 0x1E1E1EFF, 0x262626FF, 0x5A7AA8FF, Mark::None },
    { { "textfield hover", 12, 12 }, 0x262626FF, 0x2E2E2EFF, 0x404040FF, Mark::None },
};
const int kTextureCount = int(sizeof(kTextureLooks) / sizeof(kTextureLooks[0]));
static_assert(kTextureCount == 26, "the built-in resource table names 26 skin textures");

int TextureIndex(const char* name)
{
    for (int i = 0; i < kTextureCount; ++i)
        if (std::string(kTextureLooks[i].texture.name) == name)
            return i;
    return -1;
}

uint32_t Mix(uint32_t a, uint32_t b, int step, int steps)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        const int c = steps <= 0 ? ca : ca + (cb - ca) * step / steps;
        out |= uint32_t(c) << shift;
    }
    return out;
}

// The skin's records, laid out as the GUISkin script stores them.
struct StoredGUISettings
{
    uint8_t m_DoubleClickSelectsWord = 1;
    uint8_t m_TripleClickSelectsLine = 1;
    ColorRGBAf m_CursorColor = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    float m_CursorFlashSpeed = -1.0F;
    ColorRGBAf m_SelectionColor = ColorRGBAf(0.35F, 0.48F, 0.66F, 1.0F);

    static const char* GetTypeString() { return "GUISettings"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DoubleClickSelectsWord, "m_DoubleClickSelectsWord", TransferMetaFlags(0x900));
        transfer.Align();
        transfer.Transfer(m_TripleClickSelectsLine, "m_TripleClickSelectsLine", TransferMetaFlags(0x900));
        transfer.Align();
        transfer.Transfer(m_CursorColor, "m_CursorColor", TransferMetaFlags(0x800 | 0x200000));
        transfer.Transfer(m_CursorFlashSpeed, "m_CursorFlashSpeed", TransferMetaFlags(0x800));
        transfer.Transfer(m_SelectionColor, "m_SelectionColor", TransferMetaFlags(0x800 | 0x200000));
    }
};

struct StoredGameSkin : StoredScriptBehaviour
{
    StoredGameSkin() { m_Name = "GameSkin"; }
    StoredGUIReference m_Font;
    StoredGUIStyle m_Box, m_Button, m_Toggle, m_Label, m_TextField, m_TextArea, m_Window;
    std::vector<StoredGUIStyle> m_CustomStyles;
    StoredGUISettings m_Settings;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const TransferMetaFlags field = TransferMetaFlags(0x800);
        TransferBehaviour(transfer);
        transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<$Font>", field);
        transfer.Transfer(m_Box, "m_box", field);
        transfer.Transfer(m_Button, "m_button", field);
        transfer.Transfer(m_Toggle, "m_toggle", field);
        transfer.Transfer(m_Label, "m_label", field);
        transfer.Transfer(m_TextField, "m_textField", field);
        transfer.Transfer(m_TextArea, "m_textArea", field);
        transfer.Transfer(m_Window, "m_window", field);
        transfer.Transfer(m_CustomStyles, "m_CustomStyles", field);
        transfer.Transfer(m_Settings, "m_Settings", field);
    }
};

struct StyleLook
{
    const char* name;
    // Textures of normal, hover, active, focused, on normal, on hover, on active, on focused ("" none).
    const char* backgrounds[StoredGUIStyle::kStateCount];
    ColorRGBAf textColor;
    StoredRectOffset border, margin, padding, overflow;
    int alignment;
    bool wordWrap;
    int clipping;
    float fixedWidth, fixedHeight;
    bool stretchWidth;
};

const ColorRGBAf kText(0.9F, 0.9F, 0.9F, 1.0F);
const ColorRGBAf kDimText(0.8F, 0.8F, 0.8F, 1.0F);

// Alignment: 0 upper left, 1 upper centre, 3 middle left, 4 middle centre. Clipping: 0 overflow, 1 clip.
const StyleLook kControlLooks[] = {
    { "box", { "box", "", "", "", "box", "", "", "" }, kDimText, { 6, 6, 6, 6 }, { 4, 4, 4, 4 }, { 4, 4, 4, 4 }, {}, 1, false, 0, 0, 0, true },
    { "button",
      { "button", "button hover", "button active", "", "button on", "button on hover", "button active", "" },
      kText, { 6, 6, 6, 4 }, { 4, 4, 4, 4 }, { 6, 6, 3, 3 }, {}, 4, false, 0, 0, 0, true },
    { "toggle",
      { "toggle", "toggle hover", "toggle active", "", "toggle on", "toggle on hover", "toggle on active", "" },
      kText, { 14, 0, 14, 0 }, { 4, 4, 4, 4 }, { 15, 0, 3, 0 }, { -1, 0, -4, 0 }, 0, false, 0, 0, 0, true },
    { "label", { "", "", "", "", "", "", "", "" }, kText, {}, { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, {}, 0, true, 0, 0, 0, true },
    { "textfield",
      { "textfield", "textfield hover", "", "textfield on", "textfield", "textfield hover", "", "textfield on" },
      kDimText, { 3, 3, 3, 3 }, { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, {}, 0, false, 1, 0, 0, true },
    { "textarea",
      { "textfield", "textfield hover", "", "textfield on", "textfield", "textfield hover", "", "textfield on" },
      kDimText, { 3, 3, 3, 3 }, { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, {}, 0, true, 1, 0, 0, true },
    { "window", { "window", "", "", "", "window on", "", "", "" }, kText, { 8, 8, 18, 8 }, { 0, 0, 0, 0 }, { 8, 8, 20, 8 }, {}, 1, false, 0, 0, 0, true },
};
const StyleLook kCustomLooks[] = {
    { "horizontalslider", { "horizontalslider", "", "", "", "", "", "", "" }, kText, { 3, 3, 0, 0 }, { 4, 4, 4, 4 }, { -1, -1, 0, 0 }, { 0, 0, -3, -3 }, 0, false, 1, 0, 6, true },
    { "horizontalsliderthumb", { "slider thumb", "slidert humb hover", "slider thumb active", "", "", "", "", "" }, kText, { 4, 4, 0, 0 }, {}, { 6, 6, 0, 0 }, { 0, 0, 3, 3 }, 0, false, 1, 12, 12, false },
    { "verticalslider", { "verticalslider", "", "", "", "", "", "", "" }, kText, { 0, 0, 3, 3 }, { 4, 4, 4, 4 }, { 0, 0, -1, -1 }, { -3, -3, 0, 0 }, 0, false, 1, 6, 0, false },
    { "verticalsliderthumb", { "slider thumb", "slidert humb hover", "slider thumb active", "", "", "", "", "" }, kText, { 0, 0, 4, 4 }, {}, { 0, 0, 6, 6 }, { 3, 3, 0, 0 }, 0, false, 1, 12, 12, false },
    { "horizontalscrollbar", { "horizontal scrollbar", "", "", "", "", "", "", "" }, kText, { 6, 6, 0, 0 }, { 4, 4, 1, 4 }, {}, {}, 0, false, 1, 0, 12, true },
    { "horizontalscrollbarthumb", { "horizontal scrollbar thumb", "", "", "", "", "", "", "" }, kText, { 6, 6, 4, 4 }, {}, { 6, 6, 0, 0 }, {}, 0, false, 1, 0, 12, true },
    { "verticalscrollbar", { "vertical scrollbar", "", "", "", "", "", "", "" }, kText, { 0, 0, 6, 6 }, { 1, 4, 4, 4 }, {}, {}, 0, false, 1, 12, 0, false },
    { "verticalscrollbarthumb", { "vertical scrollbar thumb", "", "", "", "", "", "", "" }, kText, { 4, 4, 6, 6 }, {}, { 0, 0, 6, 6 }, {}, 0, false, 1, 12, 0, false },
};

StoredGUIStyle MakeStyle(const StyleLook& look, const std::vector<Texture2D*>& textures)
{
    StoredGUIStyle style;
    style.m_Name = look.name;
    for (int i = 0; i < StoredGUIStyle::kStateCount; ++i)
    {
        const int index = look.backgrounds[i][0] != 0 ? TextureIndex(look.backgrounds[i]) : -1;
        style.m_States[i].m_Background.m_InstanceID = index >= 0 ? textures[index]->GetInstanceID() : 0;
        style.m_States[i].m_TextColor = look.textColor;
    }
    style.m_Offsets[0] = look.border;
    style.m_Offsets[1] = look.margin;
    style.m_Offsets[2] = look.padding;
    style.m_Offsets[3] = look.overflow;
    style.m_Alignment = look.alignment;
    style.m_WordWrap = look.wordWrap;
    style.m_TextClipping = look.clipping;
    style.m_FixedWidth = look.fixedWidth;
    style.m_FixedHeight = look.fixedHeight;
    style.m_StretchWidth = look.stretchWidth;
    return style;
}
}

const std::vector<GameSkinTexture>& GetGameSkinTextures()
{
    static const std::vector<GameSkinTexture> s_Textures = [] {
        std::vector<GameSkinTexture> list;
        for (const TextureLook& look : kTextureLooks)
            list.push_back(look.texture);
        return list;
    }();
    return s_Textures;
}

uint32_t GameSkinTexturePixel(int index, int x, int y)
{
    const TextureLook& look = kTextureLooks[index];
    const int w = look.texture.width, h = look.texture.height;
    const bool cornerX = x == 0 || x == w - 1, cornerY = y == 0 || y == h - 1;
    uint32_t rgba;
    if (cornerX && cornerY)
        rgba = look.edge & 0xFFFFFF00u;
    else if (cornerX || cornerY)
        rgba = look.edge;
    else
        rgba = Mix(look.bottom, look.top, y - 1, h - 3);
    if (look.mark == Mark::Check && x >= 4 && x < w - 4 && y >= 4 && y < h - 4)
        rgba = 0xE6E6E6FF;
    if (look.mark == Mark::Knob)
    {
        const int dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
        if (dx * dx + dy * dy <= 16)
            rgba = look.edge;
    }
    return rgba;
}

bool AddGameSkin(SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
{
    std::vector<Texture2D*> textures;
    for (int i = 0; i < kTextureCount; ++i)
    {
        const GameSkinTexture& look = kTextureLooks[i].texture;
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kObjectCreateDefault));
        if (texture == nullptr)
        {
            error = "textures cannot be produced in this build";
            return false;
        }
        made.push_back(texture);
        texture->Reset();
        texture->SetName(look.name);
        if (!texture->InitTexture(look.width, look.height, kTexFormatRGBA32, 0, 1))
        {
            error = std::string("the skin texture \"") + look.name + "\" could not be made";
            return false;
        }
        uint8_t* pixels = texture->GetRawImageData();
        for (int y = 0; y < look.height; ++y)
            for (int x = 0; x < look.width; ++x)
            {
                const uint32_t rgba = GameSkinTexturePixel(i, x, y);
                uint8_t* at = pixels + 4 * (y * look.width + x);
                at[0] = uint8_t(rgba >> 24);
                at[1] = uint8_t(rgba >> 16);
                at[2] = uint8_t(rgba >> 8);
                at[3] = uint8_t(rgba);
            }
        texture->SetWrapMode(1);
        if (file.AddObject(*texture, kFirstTextureFileID + i) != kFirstTextureFileID + i)
        {
            error = "local ID " + std::to_string(kFirstTextureFileID + i) + " of the built-in resources is taken";
            return false;
        }
        textures.push_back(texture);
    }

    StoredGameSkin skin;
    for (Object* object : made)
    {
        if (object->GetClassID() == ClassID(MonoScript) && std::string(object->GetName()) == "GUISkin")
            skin.m_Script.m_InstanceID = object->GetInstanceID();
        else if (object->GetClassID() == ClassID(Font))
            skin.m_Font.m_InstanceID = object->GetInstanceID();
    }
    if (file.FindLocalID(skin.m_Script.m_InstanceID) != kSkinScriptFileID || file.FindLocalID(skin.m_Font.m_InstanceID) != kSkinFontFileID)
    {
        error = "the game skin needs the GUISkin script asset and the built-in font in the file first";
        return false;
    }
    StoredGUIStyle* controls[] = { &skin.m_Box, &skin.m_Button, &skin.m_Toggle, &skin.m_Label, &skin.m_TextField, &skin.m_TextArea, &skin.m_Window };
    static_assert(sizeof(controls) / sizeof(controls[0]) == sizeof(kControlLooks) / sizeof(kControlLooks[0]), "one look per control style");
    for (size_t i = 0; i < sizeof(controls) / sizeof(controls[0]); ++i)
        *controls[i] = MakeStyle(kControlLooks[i], textures);
    for (const StyleLook& look : kCustomLooks)
        skin.m_CustomStyles.push_back(MakeStyle(look, textures));

    // The bytes, with references as (0, local ID) of this file, and the layout the file stores for them.
    std::vector<uint8_t> written;
    TypeTree layout;
    WriteStoredScriptRecord(file, skin, written, layout);
    if (!file.AddRawObject(kGameSkinFileID, kRiduRererevizClassID, written, &layout))
    {
        error = "local ID " + std::to_string(kGameSkinFileID) + " of the built-in resources is taken";
        return false;
    }
    return true;
}
