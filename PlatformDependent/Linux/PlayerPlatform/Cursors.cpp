#include "PlatformDependent/Linux/PlayerPlatform/Cursors.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/ICursorInitialization.h"
#include "Runtime/Interfaces/ICursors.h"
#include "Runtime/Modules/EngineModule.h"

namespace Cursors
{
namespace
{
    int s_CreatedCursorCount = 0;

    // SDL ignores freeing its default cursor, so every record may hold it.
    void FreeSDLCursor(SDL_Cursor* cursor)
    {
        if (cursor != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_FreeCursor(cursor);
    }

    void ShowSDLCursor(SDL_Cursor* cursor)
    {
        if (cursor != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_SetCursor(cursor);
    }

    SDL_Cursor* SystemDefaultCursor() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetDefaultCursor() : nullptr; }

    bool SameHotspot(const Vector2f& a, const Vector2f& b)
    {
        return std::fabs(a.x - b.x) <= 1e-6F && std::fabs(a.y - b.y) <= 1e-6F;
    }

    class CursorManager
    {
    public:
        ~CursorManager()
        {
            for (auto& entry : m_Cache)
                FreeSDLCursor(entry.second.hardwareCursor);
            FreeSDLCursor(m_DefaultCursor.hardwareCursor);
        }

        void Initialize(Texture2D* texture, const Vector2f& hotspot)
        {
            NerinCursor previous = m_DefaultCursor;
            if (texture != nullptr)
                m_DefaultCursor = {CreateSDLCursor(texture, hotspot), 0, hotspot};
            else
                m_DefaultCursor = {SystemDefaultCursor(), 0, previous.hotspot};
            m_CurrentCursor = m_DefaultCursor;
            ShowSDLCursor(m_CurrentCursor.hardwareCursor);
            if (previous.hardwareCursor != m_DefaultCursor.hardwareCursor)
                FreeSDLCursor(previous.hardwareCursor);
        }

        void Set(Texture2D* texture, const Vector2f& hotspot, int mode)
        {
            if (texture == nullptr)
            {
                if (m_DefaultCursor.hardwareCursor == nullptr)
                    m_DefaultCursor.hardwareCursor = SystemDefaultCursor();
                ShowSDLCursor(m_DefaultCursor.hardwareCursor);
                m_CurrentCursor = m_DefaultCursor;
                return;
            }

            const unsigned key = texture->GetTextureID();
            auto found = m_Cache.find(key);
            // The entry may be current: the window system gets the new cursor before the old one goes.
            SDL_Cursor* stale = nullptr;
            if (found != m_Cache.end() && !IsReusable(found->second, hotspot, mode))
            {
                stale = found->second.hardwareCursor;
                m_Cache.erase(found);
                found = m_Cache.end();
            }
            if (found == m_Cache.end())
            {
                NerinCursor entry;
                if (mode == kAutoHardwareCursor)
                    entry = {CreateSDLCursor(texture, hotspot), 0, hotspot};
                else
                    entry = {CreateSDLCursor(builtintex::GetBlackTexture(), Vector2f(0.0F, 0.0F)), texture->GetInstanceID(), hotspot};
                found = m_Cache.emplace(key, entry).first;
            }
            ShowSDLCursor(found->second.hardwareCursor);
            m_CurrentCursor = found->second;
            FreeSDLCursor(stale);
        }

        const NerinCursor& Current() const { return m_CurrentCursor; }

    private:
        static bool IsReusable(const NerinCursor& entry, const Vector2f& hotspot, int mode)
        {
            if (!SameHotspot(entry.hotspot, hotspot))
                return false;
            if (mode == kAutoHardwareCursor)
                return entry.softwareTexture == 0 && entry.hardwareCursor != nullptr;
            return entry.softwareTexture != 0 && PPtr<Texture2D>(entry.softwareTexture).IsValid();
        }

        NerinCursor m_DefaultCursor;
        NerinCursor m_CurrentCursor;
        // Keyed by texture ID.
        std::map<unsigned, NerinCursor> m_Cache;
    };

    std::unique_ptr<CursorManager> s_CursorManager;

    CursorManager& Manager()
    {
        if (!s_CursorManager)
            s_CursorManager.reset(new CursorManager());
        return *s_CursorManager;
    }
}

SDL_Cursor* CreateSDLCursor(Texture2D* texture, const Vector2f& hotspot)
{
    if (texture == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    const int width = texture->GetGLWidth();
    const int height = texture->GetGLHeight();
    if (width <= 0 || height <= 0)
        return nullptr;
    Image image(width, height, kTexFormatRGBA32);
    if (!texture->ExtractImage(&image, 0))
        return nullptr;

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return nullptr;
    SDL_LockSurface(surface);
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    // The texture's rows run upwards, the cursor's downwards.
    for (int y = 0; y < height; ++y)
        SDL_memcpy(pixels + size_t(y) * size_t(surface->pitch), image.GetRowPtr(height - 1 - y), size_t(width) * 4);
    SDL_UnlockSurface(surface);
    // SDL refuses a hot spot outside the image.
    const int hotX = std::clamp(int(hotspot.x), 0, width - 1);
    const int hotY = std::clamp(int(hotspot.y), 0, height - 1);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    if (cursor != nullptr)
        ++s_CreatedCursorCount;
    return cursor;
}

int GetCreatedCursorCount() { return s_CreatedCursorCount; }

void InitializeCursors(Texture2D* texture, const Vector2f& hotspot) { Manager().Initialize(texture, hotspot); }

void SetCursor(Texture2D* texture, const Vector2f& hotspot, int mode) { Manager().Set(texture, hotspot, mode); }

Texture2D* GetSoftwareCursor()
{
    const int id = Manager().Current().softwareTexture;
    return id != 0 ? static_cast<Texture2D*>(PPtr<Texture2D>(id)) : nullptr;
}

SDL_Cursor* GetHardwareCursor() { return Manager().Current().hardwareCursor; }

Vector2f GetCursorHotspot() { return Manager().Current().hotspot; }

void SetCurrentCursorForWebPlug() { ShowSDLCursor(Manager().Current().hardwareCursor); }

void CleanupCursors() { s_CursorManager.reset(); }
}

namespace
{
    class PlatformCursors : public ICursors, public ICursorInitialization
    {
    public:
        int GetSoftwareCursorTextureID() override
        {
            Texture2D* texture = Cursors::GetSoftwareCursor();
            return texture != nullptr ? texture->GetInstanceID() : 0;
        }
        void GetCursorHotspot(float& x, float& y) override
        {
            const Vector2f hotspot = Cursors::GetCursorHotspot();
            x = hotspot.x;
            y = hotspot.y;
        }
        void InitializeCursors(Texture2D* texture, const Vector2f& hotspot) override
        {
            Cursors::InitializeCursors(texture, hotspot);
        }
    };

    PlatformCursors s_PlatformCursors;

    const EngineEventBinding kCursorsEvents[] = {
        {EngineEvent::InstallServices,
         [](const EngineEventArgs&)
         {
             SetICursors(&s_PlatformCursors);
             SetICursorInitialization(&s_PlatformCursors);
         }},
        {EngineEvent::CleanupCursors, [](const EngineEventArgs&) { Cursors::CleanupCursors(); }},
    };
}

const EngineModule kCursorsModule = {
    .name = "Cursors",
    .events = kCursorsEvents,
};
