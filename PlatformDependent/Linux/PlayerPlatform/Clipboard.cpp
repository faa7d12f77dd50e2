#include "PlatformDependent/Linux/PlayerPlatform/Clipboard.h"

#include <SDL2/SDL.h>

#include <vector>

#include "Runtime/Utilities/UTF8.h"

namespace
{
    // The clipboard of a player without a window system.
    std::string& ProcessClipboard()
    {
        static std::string s_Text;
        return s_Text;
    }

    bool HasDesktopClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

    bool IsClipboardUTF8(const char* text, size_t length)
    {
        std::vector<UTF16> units(length + 1);
        const UTF8* source = reinterpret_cast<const UTF8*>(text);
        UTF16* target = units.data();
        return ConvertUTF8toUTF16(&source, source + length, &target, target + units.size(), strictConversion) == conversionOK;
    }
}

void SetCopyBuffer(const std::string& text)
{
    const std::string untilNul(text.c_str());
    if (!HasDesktopClipboard())
    {
        ProcessClipboard() = untilNul;
        return;
    }
    SDL_SetClipboardText(untilNul.c_str());
}

std::string GetCopyBuffer()
{
    if (!HasDesktopClipboard())
        return ProcessClipboard();
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return std::string();
    std::string result(text);
    SDL_free(text);
    if (!IsClipboardUTF8(result.data(), result.size()))
        return std::string();
    return result;
}
