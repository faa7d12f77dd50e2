#pragma once
// A camera's image filters: two ordered chains of post-processing steps (those that run right after the
// opaque objects and those that run on the finished image), the temporary targets the camera renders
// into while it has filters, the running of a chain through at most two ping-pong temporaries, and the
// blits that draw a texture through a material onto a render texture. A chain is ordered by the index
// of each filter's component on its game object; a filter added later goes after those of the same
// index. The targets exist from Prepare until the end of the final chain of the same camera render.
// Main thread only; the running chain's source and final textures are process-wide, so a blit issued
// by a filter sees them.

#include <vector>

#include "Runtime/Interfaces/ICameraImageFilters.h"

class GfxDevice;
class RenderTexture;
class Texture;
class Vector2f;
namespace Nerin { class Material; }

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    void AddImageFilter(const ImageFilter& filter);
    // Removes every entry equal to the filter from both chains.
    void RemoveImageFilter(const ImageFilter& filter);
    bool HasImageFilter() const { return !m_AfterOpaque.empty() || !m_Final.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_Final; }

    // Makes the temporary targets of this camera render (the camera's Setup).
    void Prepare(bool needsRenderIntoRT, bool hdr, int antiAliasing);
    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool needsRenderIntoRT, bool usesScreenForCompositing) const;
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }
    // Runs one chain into finalTarget (null: the screen).
    void DoRender(RenderTexture* finalTarget, bool needsRenderIntoRT, bool afterOpaque, bool usesScreenForCompositing, bool hdr);
    // Replaces a temporary target by an 8-bit one; the old one goes back to the pool.
    RenderTexture* SwitchTargetToLDR(RenderTexture* texture, bool linear);

    // The screen for null.
    static void SetCurrentRenderTarget(RenderTexture* texture, unsigned flags);
    // Copies source into destination with the copying material, every pass.
    static void Blit(Texture* source, RenderTexture* destination);
    // One full-target quad per pass (pass -1: every pass in turn).
    static void Blit(Texture* source, RenderTexture* destination, Nerin::Material* material, int pass, bool setRenderTarget);
    // One texture-coordinate set per tap, every pass.
    static void BlitMultiTap(Texture* source, RenderTexture* destination, Nerin::Material* material, int tapCount, const Vector2f* offsets);
    // The blits' quad: 0 ... 1 in x and y at z 0.1, texture coordinates up to uMax and vMax, flipped in v.
    static void DrawQuad(GfxDevice& device, bool flip, float uMax, float vMax);
    // A temporary target of the camera's size.
    static RenderTexture* GetTemporaryRT(bool withDepth, bool hdr, bool linear, int antiAliasing);
    // True only while a filter callback runs.
    static bool IsInsideFilterChain();

private:
    void ReleaseTarget(RenderTexture*& field);

    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Final;
    RenderTexture* m_TargetBeforeOpaque = nullptr;
    RenderTexture* m_TargetAfterOpaque = nullptr;
    RenderTexture* m_TargetFinal = nullptr;
};

// The camera effects' answer to the present's IImageFilters and to the script runtime's
// ICameraImageFilters; installed with the camera module's services.
class IImageFilters;
IImageFilters& GetCameraImageFilters();
ICameraImageFilters& GetCameraScriptImageFilters();
