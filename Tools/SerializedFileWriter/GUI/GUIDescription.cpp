#include "Tools/SerializedFileWriter/GUI/GUIDescription.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
bool ParseGUILayer(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneGUILayerDescription& layer = context.CurrentObject().Part<SceneGUILayerDescription>();
    if (layer.hasGUILayer || !line.rest.empty())
        return reason = "guilayer takes nothing, once per game object", false;
    layer.hasGUILayer = true;
    return true;
}

bool HasGUIElement(const SceneObjectDescription& object)
{
    return object.Part<SceneGUITextDescription>().hasGUIText || object.Part<SceneGUITextureDescription>().hasGUITexture;
}

bool ParseGUIText(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    if (HasGUIElement(object))
        return reason = "\"" + object.name + "\" has a GUI element already", false;
    SceneGUITextDescription& guiText = object.Part<SceneGUITextDescription>();
    guiText.hasGUIText = true;
    std::istringstream& words = line.words;
    bool hasText = false;
    for (std::string setting; !hasText && words >> setting;)
    {
        if (setting == "text")
        {
            std::getline(words, guiText.text);
            guiText.text = Trim(guiText.text, " \t\r");
            hasText = true;
        }
        else if (setting == "viewport")
            guiText.pixelCorrect = false;
        else if (setting == "font")
        {
            if (!(words >> guiText.font))
                return reason = "guitext font needs the name of a font of the description", false;
            context.RequireName("font", guiText.font, "the font \"" + guiText.font + "\" is not a font of the description");
        }
        else if (setting == "anchor" || setting == "alignment" || setting == "fontsize")
        {
            std::string value;
            std::istringstream one(words >> value ? value : std::string());
            int* out = setting == "anchor" ? &guiText.anchor : setting == "alignment" ? &guiText.alignment : &guiText.fontSize;
            const int high = setting == "anchor" ? 8 : setting == "alignment" ? 2 : 500;
            if (!ParseDescriptionInts(one, 0, high, {out}))
                return reason = "guitext " + setting + " needs a whole number from 0 to " + std::to_string(high), false;
        }
        else if (setting == "offset")
        {
            std::string x, y;
            if (!(words >> x >> y) || !ParseDescriptionNumber(x, guiText.pixelOffset.x) || !ParseDescriptionNumber(y, guiText.pixelOffset.y))
                return reason = "guitext offset needs two finite numbers", false;
        }
        else if (setting == "color")
        {
            std::string values[4];
            if (!(words >> values[0] >> values[1] >> values[2] >> values[3]))
                return reason = "guitext color needs four bytes from 0 to 255", false;
            std::istringstream four(values[0] + " " + values[1] + " " + values[2] + " " + values[3]);
            int r = 0, g = 0, b = 0, a = 0;
            if (!ParseDescriptionInts(four, 0, 255, {&r, &g, &b, &a}))
                return reason = "guitext color needs four bytes from 0 to 255", false;
            guiText.color = ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
        }
        else
            return reason = "unknown guitext setting \"" + setting + "\"", false;
    }
    if (!hasText)
        return reason = "guitext ends with \"text <text>\"", false;
    return true;
}

bool ParseGUITexture(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    if (HasGUIElement(object))
        return reason = "\"" + object.name + "\" has a GUI element already", false;
    SceneGUITextureDescription& guiTexture = object.Part<SceneGUITextureDescription>();
    guiTexture.hasGUITexture = true;
    std::istringstream& words = line.words;
    if (!(words >> guiTexture.texture) || !context.HasName("texture", guiTexture.texture))
        return reason = "guitexture needs the name of an earlier texture", false;
    for (std::string setting; words >> setting;)
    {
        std::string values[4];
        if (!(words >> values[0] >> values[1] >> values[2] >> values[3]))
            return reason = "guitexture " + setting + " needs four numbers", false;
        std::istringstream four(values[0] + " " + values[1] + " " + values[2] + " " + values[3]);
        if (setting == "inset")
        {
            if (!ParseDescriptionFloats(four, {&guiTexture.inset[0], &guiTexture.inset[1], &guiTexture.inset[2], &guiTexture.inset[3]}))
                return reason = "guitexture inset needs four finite numbers", false;
        }
        else if (setting == "border")
        {
            if (!ParseDescriptionInts(four, 0, 4096, {&guiTexture.borders[0], &guiTexture.borders[1], &guiTexture.borders[2], &guiTexture.borders[3]}))
                return reason = "guitexture border needs four whole numbers from 0 to 4096", false;
        }
        else if (setting == "color")
        {
            ColorRGBAf& c = guiTexture.color;
            if (!ParseDescriptionFloats(four, {&c.r, &c.g, &c.b, &c.a}))
                return reason = "guitexture color needs four finite numbers", false;
        }
        else
            return reason = "unknown guitexture setting \"" + setting + "\"", false;
    }
    return true;
}

bool WriteGUILayer(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    if (!description.Part<SceneGUILayerDescription>().hasGUILayer)
        return true;
    Nerin::Component* layer = AddSceneComponent(go, ClassID(GUILayer), error);
    return layer != nullptr && AddToSceneFile(context.file, *layer, "the GUI layer of \"" + description.name + "\"", error);
}

bool WriteGUIText(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneGUITextDescription& settings = description.Part<SceneGUITextDescription>();
    if (!settings.hasGUIText)
        return true;
    PPtr<Font> font;
    if (!settings.font.empty())
    {
        const SceneMaterialIDs& fonts = context.assetIDs["font"];
        SceneMaterialIDs::const_iterator found = fonts.find(settings.font);
        if (found == fonts.end())
            return error = "the font \"" + settings.font + "\" of \"" + description.name + "\" has not been made", false;
        font = PPtr<Font>(found->second);
    }
    GUIText* text = static_cast<GUIText*>(AddSceneComponent(go, ClassID(GUIText), error));
    if (text == nullptr)
        return false;
    text->SetFont(font);
    text->SetText(settings.text);
    text->SetAnchor(settings.anchor);
    text->SetAlignment(settings.alignment);
    text->SetFontSize(settings.fontSize);
    text->SetPixelOffset(settings.pixelOffset);
    text->SetColor(settings.color);
    text->SetPixelCorrect(settings.pixelCorrect);
    return AddToSceneFile(context.file, *text, "the GUI text of \"" + description.name + "\"", error);
}

bool WriteGUITexture(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneGUITextureDescription& settings = description.Part<SceneGUITextureDescription>();
    if (!settings.hasGUITexture)
        return true;
    const SceneMaterialIDs& textures = context.assetIDs["texture"];
    SceneMaterialIDs::const_iterator found = textures.find(settings.texture);
    if (found == textures.end())
        return error = "the texture \"" + settings.texture + "\" of \"" + description.name + "\" has not been made", false;
    GUITexture* element = static_cast<GUITexture*>(AddSceneComponent(go, ClassID(GUITexture), error));
    if (element == nullptr)
        return false;
    element->SetTexture(dynamic_pptr_cast<Texture*>(PPtr<Object>(found->second)));
    element->SetColor(settings.color);
    element->SetPixelInset(Rectf(settings.inset[0], settings.inset[1], settings.inset[2], settings.inset[3]));
    element->SetBorders(settings.borders[0], settings.borders[1], settings.borders[2], settings.borders[3]);
    return AddToSceneFile(context.file, *element, "the GUI texture of \"" + description.name + "\"", error);
}

const SceneAreaRegistration kGUIArea({"gui",
    {
        {kSceneGameObjectBlock, "guilayer", "", "a GUI layer (its camera draws the GUI elements)", ParseGUILayer, "GUILayer"},
        {kSceneGameObjectBlock, "guitext", "[<setting> <value>]... text <text>",
         "a GUI text showing the rest of the line, with the settings given: font (a font of the description; the built-in "
         "font without), anchor (0 to 8), alignment (0 to 2), fontsize, "
         "offset <x> <y> (pixels), color <r> <g> <b> <a> (bytes), viewport (no value: scaled with the transform instead of "
         "pixel-correct)",
         ParseGUIText, "GUIText"},
        {kSceneGameObjectBlock, "guitexture", "<texture> [<setting> <values>]...",
         "a GUI texture showing a texture of the description, with inset <x> <y> <width> <height> (pixels), border <left> "
         "<right> <top> <bottom> (pixels) and color <r> <g> <b> <a> (0 to 1, default 0.5 each)",
         ParseGUITexture, "GUITexture"},
    },
    {
        {SceneWritePhase::GameObject, 1300, nullptr, WriteGUILayer},
        {SceneWritePhase::GameObject, 1400, nullptr, WriteGUIText},
        {SceneWritePhase::GameObject, 1500, nullptr, WriteGUITexture},
    }});
}
