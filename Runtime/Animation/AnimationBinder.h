#pragma once
// The curve binder: turns a clip curve's identity (transform path below the animated root, component
// class, attribute, script) into a write target inside one hierarchy. Transform channels, float and
// boolean fields found through the component's type tree, renderer material properties and skinned
// renderers' blend-shape weights bind here.
// One binder for the process (GetAnimationBinder), alive from run-time start-up to clean-up; it caches
// one type tree per class of the objects it meets (never for script behaviours). Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

class Object;
class Transform;
class Vector3f;
class Quaternionf;
class TypeTree;
class MonoScript;
struct CurveIDMap;

// Identity of one curve. The strings are borrowed from the clip's curve records.
struct CurveID
{
    const char* path = "";
    int32_t classID = -1;
    const char* attribute = "";
    MonoScript* script = nullptr;
    uint32_t hash = 0;

    CurveID() = default;
    // Computes the hash.
    CurveID(const char* path, int32_t classID, const char* attribute, MonoScript* script);
    // With a hash the caller computed (the reserved empty and deleted keys).
    CurveID(const char* path, int32_t classID, const char* attribute, MonoScript* script, uint32_t hash);

    void CalculateHash();
    bool operator==(const CurveID& other) const;
};

// ELF hash of the bytes taken as signed 8-bit values.
uint32_t CurveElfHash(const char* text);

struct hash_curve
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};

enum BoundCurveTargetKind
{
    kTargetNone = 0,
    kTargetFloat = 1,
    kTargetLocalRotation = 2,
    kTargetLocalPosition = 3,
    kTargetLocalScale = 4,
    kTargetBool = 5,
    kTargetBlendShapeWeight = 6,
    kTargetMaterialFloat = 7,
    kTargetMaterialColorComponent = 8,
    kTargetMaterialTextureScaleOffset = 10,
    kTargetKindMask = 0xF,
    kFirstMaterialTarget = kTargetMaterialFloat
};

struct BoundCurve
{
    int32_t ownerInstanceID = 0;
    // The written address; for the material kinds an index (the material index while resolving, then the
    // position in the bound-material list).
    void* destination = nullptr;
    uint32_t bindCode = 0;
    uint32_t activeStateMask = 0;
    Object* owner = nullptr;

    int GetKind() const { return int(bindCode & kTargetKindMask); }
    intptr_t GetIndex() const { return reinterpret_cast<intptr_t>(destination); }
};

class Renderer;
namespace Nerin { class Material; }
struct BoundMaterial
{
    int32_t materialIndex = 0;
    Renderer* renderer = nullptr;
};

typedef std::vector<BoundCurve, stl_allocator<BoundCurve, kMemAnimationId>> BoundCurves;
typedef std::vector<BoundMaterial, stl_allocator<BoundMaterial, kMemAnimationId>> BoundMaterials;
typedef std::vector<Transform*, stl_allocator<Transform*, kMemAnimationId>> AnimationTransforms;

// Channel-mask bits of the animated transform channels.
enum { kAnimatesPosition = 1, kAnimatesRotation = 2, kAnimatesScale = 8 };

class AnimationBinder
{
public:
    AnimationBinder();
    ~AnimationBinder();
    AnimationBinder(const AnimationBinder&) = delete;
    AnimationBinder& operator=(const AnimationBinder&) = delete;

    static void StaticInitialize();
    static void StaticDestroy();

    // Binds every identity of the map below root; the map keeps only the bound identities, with indices
    // renumbered to the compacted boundCurves. boundMaterials is appended to.
    void BindCurves(CurveIDMap& curveMap, Transform& root, BoundCurves& boundCurves, BoundMaterials& boundMaterials,
                    AnimationTransforms& transformRoots, int& channelMask);
    // One identity into one bound curve; material kinds keep the material index in destination.
    bool BindCurve(const CurveID& curveID, BoundCurve& boundCurve, Transform& root);
    // Resolves an attribute on an already found component; true when bindCode is not 0.
    bool CalculateTargetPtr(int classID, Object* target, const char* attribute, void** destination, uint32_t* bindCode);

private:
    const TypeTree* GetTypeTree(int classID, Object& target, TypeTree*& ownedTemporary);

    std::map<int, TypeTree*> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();

// The kind a field's type-tree node binds as: float, bool, or UInt8 marked as a boolean; else none.
int BoundCurveKindOfField(const TypeTree& node);

// The renderer's own copy of the bound material (made on first use); null for an index past its list.
Nerin::Material* GetInstantiatedMaterial(const BoundMaterial& bound);

// Writers of one sampled value into its bound target. Float values go to float and boolean fields (1 when
// |v| > 0.001; the owner then hears AwakeFromLoad), blend-shape weights and material properties (through
// the renderer's own material copy; skipped when there is none). Vectors and quaternions (normalised) go to
// the transform channels; telling the transform is the caller's. Other kinds are left untouched.
void SetBoundCurveFloatValue(const BoundCurve& bound, float value, const BoundMaterials& boundMaterials);
void SetBoundCurveVector3Value(const BoundCurve& bound, const Vector3f& value);
void SetBoundCurveQuaternionValue(const BoundCurve& bound, const Quaternionf& value);

// Every flagged transform without a flagged ancestor, depth first.
void CalculateTransformRoots(Transform& transform, AnimationTransforms& roots);
// Clears the temporary flag on the transform and all below it.
void ClearTransformTemporaryFlag(Transform& transform);
