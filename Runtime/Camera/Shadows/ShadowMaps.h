#pragma once
// One light's shadow map for the camera being rendered. RenderShadowMaps decides the map's size (from
// the light type, its resolution setting, the camera's view size, the device's limits and 30 % of the
// free video memory), takes a temporary render texture, culls the scene for casters with the planes
// that bound where this light's casters can shadow what the camera sees, collects every shadow-casting
// material slot and draws the slots' shadow-caster passes, sorted by pass, mesh and depth and batched:
// six cube faces for a point light, one perspective view for a spot light, one orthographic view per
// cascade for a directional light (ShadowCascades.h). It returns null, with no message, when nothing is
// there to shadow; the texture is released again then. The caller gives a returned texture back to the
// pool. Everything lives for one call except the interned keywords. Main thread, inside a camera render;
// the scene cull runs synchronously inside the call.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
class RenderTexture;
class Shader;
namespace Nerin
{
class Material;
struct SceneNode;
}

// One shadow-casting scene node.
struct ShadowCasterData
{
    const Nerin::SceneNode* node = nullptr;
    const AABB* worldAABB = nullptr;
    // Range of the caster's entries in the part list.
    uint64_t partsBegin = 0;
    uint64_t partsEnd = 0;
    // Bit i: drawn into cascade (or cube face) i.
    uint32_t visibleCascades = 1;
};

// One material slot of a caster.
struct ShadowCasterPartData
{
    int32_t subsetIndex = 0;
    int32_t subShaderIndex = 0;
    // The replacement shader when one is set, else the material's.
    Shader* shader = nullptr;
    Nerin::Material* material = nullptr;
};

typedef dynamic_array<ShadowCasterData> ShadowCasters;
typedef dynamic_array<ShadowCasterPartData> ShadowCasterParts;

// The sort entry of RenderCasters. Key, from the top bit down: the material's shadow-caster pass hash
// (32 bits), the renderer's 16-bit mesh ID, its transform type (2 bits), depth (14 bits).
struct CompactCasterSortData
{
    uint64_t key = 0;
    int32_t casterIndex = 0;
    uint64_t partIndex = 0;
};

// What the caster culling callbacks read and grow.
struct ShadowCullContext
{
    const ShadowCameraData* shadowCullData = nullptr;
    ShadowCasters* casters = nullptr;
    ShadowCasterParts* casterParts = nullptr;
    MinMaxAABB* casterBounds = nullptr;
    bool excludeLightmapped = false;
    // The camera's culling mask AND the light's.
    uint32_t cullingMask = 0;
    // Point lights: position and range.
    Vector3f lightSpherePosition;
    float lightSphereRadius = 0.0F;
    // Spot lights: the light's world-to-local matrix without scale, its cone projection and planes.
    Matrix4x4f worldToLight;
    Matrix4x4f lightProjection;
    Plane lightFrustumPlanes[6];
};

// RenderShadowMaps without the budget's device queries: the map's size before the budget.
// viewWidth and viewHeight are the camera's pixels, screenRect* the light's viewport fractions,
// bigVideoMemory: at least 480 MB. Area lights give 128.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float screenRectWidth, float screenRectHeight,
                           int shadowSizeShift, bool bigVideoMemory, int maxRenderTextureSize, int maxCubeMapSize);
// Halves width and height until the estimate of the map (KiB) is below budgetKiB; a size with a side
// below 10 is halved once more without a further estimate. False when a side ends below 5.
bool FitShadowMapToBudget(int& width, int& height, int64_t budgetKiB, RenderTextureFormat format, bool cube);
// 0.3 × (video memory KiB − the bytes textures and render textures hold / 1024), in KiB.
int64_t CalculateShadowMapBudgetKiB(float videoMemoryMB, int64_t heldBytes);

// The sort key of one part.
uint64_t CalculateCasterSortKey(uint32_t casterPassHash, uint32_t meshIDSmall, int transformType, const AABB& worldBounds,
                                const Matrix4x4f& cameraWorldToClip);

// Culling callbacks of Nerin::Scene::Cull (userData: a ShadowCullContext).
bool CullCastersCommon(const ShadowCullContext& context, const Nerin::SceneNode& node, const AABB& bounds);
bool CullCastersDirectional(void* context, const Nerin::SceneNode& node, const AABB& bounds);
bool CullCastersSpot(void* context, const Nerin::SceneNode& node, const AABB& bounds);
bool CullCastersPoint(void* context, const Nerin::SceneNode& node, const AABB& bounds);
// Appends the node's shadow-casting material slots, and the node when it has one; grows the caster
// bounds when growBounds is set.
void AddShadowCaster(const Nerin::SceneNode& node, const AABB& bounds, ShadowCullContext& context, bool growBounds);

// Draws the casters whose visibleCascades has bit `cascade` with the device's current view and
// projection.
void RenderCasters(int cascade, ShadowCasters& casters, const ShadowCasterParts& parts, const ShadowCameraData& data);

RenderTexture* RenderShadowMaps(ShadowCameraData& data, const MinMaxAABB& receiverBounds, bool excludeLightmapped, Light& light,
                                Matrix4x4f outMatrices[4]);

// SHADOWS_OFF on, the other shadow keywords off.
void SetNoShadowsKeywords();
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsEnabled);
bool CheckPlatformSupportsShadows();
bool GetSoftShadowsEnabled();

// The interned keyword indices, in the order OFF, DEPTH, SCREEN, CUBE, SOFT, SPLIT_SPHERES, NATIVE.
enum class ShadowKeyword
{
    Off,
    Depth,
    Screen,
    Cube,
    Soft,
    SplitSpheres,
    Native,
    Count
};
int GetShadowKeywordIndex(ShadowKeyword keyword);
