#pragma once
// What the render loops (the forward loop's shadow collection, the deferred lighting pass) ask of the
// shadows library: the device and quality checks, the shadow keywords, one light's shadow map for the
// camera being rendered, the cascade values of a directional light and the screen-space blur of soft
// shadows. While none is installed there are no shadows: callers draw every light unshadowed (as for
// CheckPlatformSupportsShadows false) and leave the shadow keywords alone. Main thread, inside a camera
// render.

#include "Runtime/Utilities/ServiceSlot.h"

struct ShadowCullData;
class Light;
class Matrix4x4f;
class MinMaxAABB;
class RenderTexture;

// A camera render's shadow cull record and what RenderShadowMaps adds to it for one light.
struct ShadowCameraData
{
    // Borrowed: the render loop's record, which must outlive every call that is given this.
    const ShadowCullData* cullData = nullptr;
    // Written by RenderShadowMaps: the cascade count (1, 2 or 4) and the view distances bounding the
    // cascades (entry 0 the camera's near clip distance, entry splitCount the shadow distance, the entries
    // past it each 1.1 times the one before), the same as fractions of the shadow range, per cascade its
    // bounding sphere (centre x, y, z and squared radius; w is -infinity where there is none) and
    // 3 - the light's final shadow resolution.
    int splitCount = 1;
    float splitDistances[5] = {};
    float splitPercentages[5] = {};
    float splitSpheres[4][4] = {};
    int shadowSizeShift = 0;
};

class IShadowMaps
{
public:
    virtual ~IShadowMaps() {}
    // The device renders to textures, cube maps and depth textures at shader level 20 or more.
    virtual bool CheckPlatformSupportsShadows() const = 0;
    // The quality level asks for soft shadows within a shadow distance above 0 and the device allows
    // them; when false callers treat soft shadows (type 2) as hard.
    virtual bool GetSoftShadowsEnabled() const = 0;
    // SHADOWS_OFF on, every other shadow keyword off.
    virtual void SetNoShadowsKeywords() = 0;
    // lightType: 0 spot, 1 directional, 2 point; shadowType: 0 none, 1 hard, 2 soft; screenSpace: the
    // shadows are collected into a screen texture first.
    virtual void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsEnabled) = 0;
    // The light's shadow map for data's camera: a temporary render texture the caller gives back to the
    // pool, or null when nothing casts a shadow onto the receiver bounds. outMatrices (4 entries) map
    // world space to shadow-map space: entry 0 for a spot light, 0 .. splitCount - 1 for a directional
    // light (the rest zeroed); nothing for a point light. Fills data's split fields.
    virtual RenderTexture* RenderShadowMaps(ShadowCameraData& data, const MinMaxAABB& receiverBounds, bool excludeLightmapped,
                                            Light& light, Matrix4x4f* outMatrices) = 0;
    // The built-in values that pick a directional light's cascade: matrices 1 to 3 (4 entries read),
    // the split distances and the split spheres. Callers set matrix 0 ("_World2Shadow") themselves.
    virtual void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float splitDistances[5],
                                               const float splitSpheres[4][4]) = 0;
    // Blurs a screen-space shadow texture by the light's softness; consumes the input (given back to the
    // pool) and returns a new temporary texture the caller owns. When no target or blur material can be
    // had the input is returned unblurred (hard shadows) and stays the caller's.
    virtual RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, int shadowType, float farPlaneDistance,
                                               float softness, float softnessFade) = 0;
};

NERIN_SERVICE_ACCESSORS(IShadowMaps);
