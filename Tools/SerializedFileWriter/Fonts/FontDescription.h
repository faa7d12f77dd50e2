#pragma once
// Fonts of scene descriptions (SceneKeywords.h): a "font <name>" block made from a TrueType or OpenType
// file ("file <path>", its bytes stored in the font) or from an installed font by family name ("system
// <family>", the family looked up on the machine that plays the game), written as a dynamic font
// (DynamicFonts.h) with its glyph texture and material, its shader ("Hidden/Internal-Font") in the
// level's shared assets. Texts, GUI styles and scripts' fields name it by its name.

#include <string>
#include <vector>

struct SceneFontDescription
{
    struct Entry
    {
        int line = 0;
        std::string name;
        std::string file;
        std::string family;
        int size = 16;
    };
    std::vector<Entry> fonts;
};
