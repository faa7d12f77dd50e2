#include "Runtime/Animation/AnimationBinder.h"

#include <cstring>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/CurveIDMap.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/Word.h"

namespace
{
AnimationBinder* s_Binder = nullptr;

const uint32_t kMaxBlendShapeIndex = 268435456u;

// "blendShapeWeights[" N "]": true with the renderer's weight bound when N is a weight it has.
bool ResolveBlendShapeAttribute(SkinnedMeshRenderer& renderer, const char* attribute, void** destination, uint32_t* bindCode)
{
    const char* open = std::strchr(attribute, '[');
    const char* close = std::strchr(attribute, ']');
    if (open == nullptr || close == nullptr || !BeginsWith(attribute, "blendShapeWeights["))
        return false;
    const std::string indexText = close > open ? std::string(open + 1, close) : std::string();
    const int index = StringToInt(indexText.c_str());
    const int count = int(renderer.GetBlendShapeWeightCount());
    if (count <= index)
    {
        ErrorStringObject(Format("BlendShape curve index (%d) on AnimationClip is higher than total BlendShape count (%d) on renderer '%s'",
                                 index, count, renderer.GetName()),
                          &renderer);
        return false;
    }
    if (uint32_t(index) >= kMaxBlendShapeIndex)
    {
        ErrorStringObject(Format("BlendShape curve index (%d) on AnimationClip is higher than total supported BlendShape count (%d) on renderer '%s'",
                                 index, int(kMaxBlendShapeIndex), renderer.GetName()),
                          &renderer);
        return false;
    }
    *destination = &renderer;
    *bindCode = uint32_t(index) * 16u + kTargetBlendShapeWeight;
    return true;
}

void* IndexAsPointer(intptr_t index) { return reinterpret_cast<void*>(index); }

// The material grammar: ["[" N "]" "."] property ["." suffix]. False leaves the outputs unwritten.
bool ResolveMaterialAttribute(const char* attribute, void** destination, uint32_t* bindCode)
{
    int materialIndex = 0;
    const char* rest = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        materialIndex = StringToInt(attribute + 1);
        // A negative index would address before the renderer's material list.
        if (materialIndex < 0)
            return false;
        rest = dot + 1;
    }

    const size_t attributeLength = std::strlen(attribute);
    const char last = attributeLength > 0 ? attribute[attributeLength - 1] : '\0';
    const char* dot = std::strchr(rest, '.');
    std::string propertyName;
    uint32_t kind = kTargetMaterialFloat;
    uint32_t component = 0;
    if (dot == nullptr)
        propertyName = rest;
    else
    {
        propertyName.assign(rest, dot);
        const char selector = dot[1];
        switch (selector)
        {
        case 'a': case 'w': kind = kTargetMaterialColorComponent; component = 3; break;
        case 'b': case 'z': kind = kTargetMaterialColorComponent; component = 2; break;
        case 'g': case 'y': kind = kTargetMaterialColorComponent; component = 1; break;
        case 'x': kind = kTargetMaterialColorComponent; component = 0; break;
        case 'r':
            if (dot + 1 != attribute + attributeLength - 1)
            {
                *destination = nullptr;
                *bindCode = 0;
                return false;
            }
            kind = kTargetMaterialColorComponent;
            component = 0;
            break;
        case 'o': kind = kTargetMaterialTextureScaleOffset; component = last == 'x' ? 2 : 3; break;
        case 's': kind = kTargetMaterialTextureScaleOffset; component = last == 'x' ? 0 : 1; break;
        default:
            *destination = nullptr;
            *bindCode = 0;
            return false;
        }
    }

    Tintcraft::FastPropertyName name;
    name.Init(propertyName.c_str());
    *destination = IndexAsPointer(materialIndex);
    *bindCode = kind | ((uint32_t(name.index) & 0xFFFFFFu) << 4) | (component << 28);
    return true;
}

void SetChannelMaskBits(const char* attribute, int& channelMask)
{
    if (BeginsWith(attribute, "m_LocalRotation"))
        channelMask |= kAnimatesRotation;
    if (BeginsWith(attribute, "m_LocalPosition"))
        channelMask |= kAnimatesPosition;
    if (BeginsWith(attribute, "m_LocalScale"))
        channelMask |= kAnimatesScale;
}

Nerin::GameObject* FindAnimatedGameObject(Transform& root, const char* path)
{
    if (path[0] == '\0')
        return root.GetGameObjectPtr();
    Transform* found = FindRelativeTransformWithPath(root, path);
    return found ? found->GetGameObjectPtr() : nullptr;
}

Object* FindAnimatedComponent(Nerin::GameObject& go, const CurveID& id)
{
    const int classID = id.classID == ClassID(Material) ? ClassID(Renderer) : id.classID;
    return GetComponentWithScript(go, classID, id.classID == ClassID(RiduRerereviz) ? id.script : nullptr);
}

RegisterRuntimeInitializeAndCleanup s_BinderLifetime(&AnimationBinder::StaticInitialize, &AnimationBinder::StaticDestroy);
}  // namespace

uint32_t CurveElfHash(const char* text)
{
    uint32_t h = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(*c));
        const uint32_t g = h & 0xF0000000u;
        h ^= g;
        h ^= g >> 24;
    }
    return h;
}

CurveID::CurveID(const char* path_, int32_t classID_, const char* attribute_, MonoScript* script_)
    : path(path_), classID(classID_), attribute(attribute_), script(script_)
{
    CalculateHash();
}

CurveID::CurveID(const char* path_, int32_t classID_, const char* attribute_, MonoScript* script_, uint32_t hash_)
    : path(path_), classID(classID_), attribute(attribute_), script(script_), hash(hash_)
{
}

void CurveID::CalculateHash()
{
    hash = CurveElfHash(path) ^ uint32_t(classID) ^ CurveElfHash(attribute);
    if (hash == 0 || hash == 1)
        hash = 2;
}

bool CurveID::operator==(const CurveID& other) const
{
    return hash == other.hash && classID == other.classID && script == other.script && std::strcmp(path, other.path) == 0
        && std::strcmp(attribute, other.attribute) == 0;
}

AnimationBinder::AnimationBinder() = default;

AnimationBinder::~AnimationBinder()
{
    for (auto& entry : m_TypeTrees)
        NERIN_DELETE(entry.second, kMemAnimation);
}

void AnimationBinder::StaticInitialize()
{
    if (s_Binder == nullptr)
        s_Binder = NERIN_NEW(AnimationBinder, kMemAnimation)();
}

void AnimationBinder::StaticDestroy()
{
    NERIN_DELETE(s_Binder, kMemAnimation);
    s_Binder = nullptr;
}

AnimationBinder& GetAnimationBinder()
{
    if (s_Binder == nullptr)
        AnimationBinder::StaticInitialize();
    return *s_Binder;
}

const TypeTree* AnimationBinder::GetTypeTree(int classID, Object& target, TypeTree*& ownedTemporary)
{
    // Keyed by the class of the object found, not the curve's: a curve naming a base class meets objects
    // of several derived layouts, and offsets from one must never be applied to another.
    classID = target.GetClassID();
    auto found = m_TypeTrees.find(classID);
    if (found != m_TypeTrees.end())
        return found->second;
    TypeTree* tree = NERIN_NEW(TypeTree, kMemAnimation)();
    GenerateTypeTree(target, *tree, kNoTransferInstructionFlags);
    if (classID == ClassID(RiduRerereviz))
        ownedTemporary = tree;
    else
        m_TypeTrees[classID] = tree;
    return tree;
}

int BoundCurveKindOfField(const TypeTree& node)
{
    if (node.m_Type == "float")
        return kTargetFloat;
    if (node.m_Type == "bool")
        return kTargetBool;
    if (node.m_Type == "UInt8" && node.HasMetaFlag(kTreatIntegerValueAsBoolean))
        return kTargetBool;
    return kTargetNone;
}

bool AnimationBinder::CalculateTargetPtr(int classID, Object* target, const char* attribute, void** destination, uint32_t* bindCode)
{
    if (target == nullptr || attribute == nullptr)
        return false;
    // Material attributes are parsed only; the renderer is looked at when the value is written.
    if (classID == ClassID(Material))
        return ResolveMaterialAttribute(attribute, destination, bindCode);

    *destination = nullptr;
    *bindCode = kTargetNone;

    if (classID == ClassID(SkinnedMeshRenderer)
        && ResolveBlendShapeAttribute(*static_cast<SkinnedMeshRenderer*>(target), attribute, destination, bindCode))
        return true;

    if (classID == ClassID(Transform))
    {
        Transform& transform = *static_cast<Transform*>(target);
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            *destination = transform.GetLocalPositionField();
            *bindCode = kTargetLocalPosition;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            *destination = transform.GetLocalScaleField();
            *bindCode = kTargetLocalScale;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            *destination = transform.GetLocalRotationField();
            *bindCode = kTargetLocalRotation;
            return true;
        }
    }

    // A script behaviour binds its fields only while it has a script instance; a field qualifies when
    // it lies inside the instance, which stays where it is (its handle pins it).
    MonoObject* instance = nullptr;
    size_t instanceSize = 0;
    if (classID == ClassID(RiduRerereviz))
    {
        RiduRerereviz& behaviour = *static_cast<RiduRerereviz*>(target);
        instance = behaviour.GetInstance();
        if (instance == nullptr)
            return false;
        instanceSize = size_t(mono_class_instance_size(mono_object_get_class(instance)));
    }

    TypeTree* temporary = nullptr;
    const TypeTree* tree = GetTypeTree(classID, *target, temporary);
    const TypeTree* node = FindAttributeInTypeTreeNoArrays(*tree, attribute);
    void* scriptField = nullptr;
    if (node != nullptr && instance != nullptr)
    {
        char* start = reinterpret_cast<char*>(instance);
        char* direct = static_cast<char*>(node->m_DirectPtr);
        if (direct >= start && direct + sizeof(float) <= start + instanceSize)
            scriptField = direct;
        else if (node->m_ByteOffset == -1)
            node = nullptr;
    }
    if (node != nullptr && (scriptField != nullptr || node->m_ByteOffset != -1))
    {
        const uint32_t kind = uint32_t(BoundCurveKindOfField(*node));
        if (kind != kTargetNone)
        {
            *destination = scriptField != nullptr ? scriptField : reinterpret_cast<char*>(target) + node->m_ByteOffset;
            *bindCode = kind;
        }
    }
    if (temporary != nullptr)
        NERIN_DELETE(temporary, kMemAnimation);
    return *bindCode != kTargetNone;
}

bool AnimationBinder::BindCurve(const CurveID& curveID, BoundCurve& boundCurve, Transform& root)
{
    boundCurve = BoundCurve();
    Nerin::GameObject* go = FindAnimatedGameObject(root, curveID.path);
    if (go == nullptr)
        return false;
    Object* component = FindAnimatedComponent(*go, curveID);
    if (component == nullptr)
        return false;
    void* destination = nullptr;
    uint32_t bindCode = 0;
    if (!CalculateTargetPtr(curveID.classID, component, curveID.attribute, &destination, &bindCode))
        return false;
    boundCurve.destination = destination;
    boundCurve.bindCode = bindCode;
    boundCurve.owner = component;
    boundCurve.ownerInstanceID = component->GetInstanceID();
    return true;
}

void AnimationBinder::BindCurves(CurveIDMap& curveMap, Transform& root, BoundCurves& boundCurves, BoundMaterials& boundMaterials,
                                 AnimationTransforms& transformRoots, int& channelMask)
{
    boundCurves.assign(curveMap.size(), BoundCurve());
    transformRoots.clear();
    channelMask = 0;
    ClearTransformTemporaryFlag(root);

    std::vector<CurveID, stl_allocator<CurveID, kMemAnimationTempId>> erased;
    for (auto& entry : curveMap)
    {
        const CurveID& id = entry.first;
        BoundCurve& bound = boundCurves[entry.second];
        if (!BindCurve(id, bound, root))
        {
            bound = BoundCurve();
            erased.push_back(id);
            continue;
        }
        if (id.classID == ClassID(Transform))
        {
            static_cast<Transform*>(bound.owner)->SetTemporaryFlags(true);
            SetChannelMaskBits(id.attribute, channelMask);
        }
        if (bound.GetKind() >= kFirstMaterialTarget)
        {
            const int materialIndex = int(bound.GetIndex());
            Renderer* renderer = static_cast<Renderer*>(bound.owner);
            size_t position = 0;
            while (position < boundMaterials.size()
                   && !(boundMaterials[position].materialIndex == materialIndex && boundMaterials[position].renderer == renderer))
                ++position;
            if (position == boundMaterials.size())
                boundMaterials.push_back(BoundMaterial{materialIndex, renderer});
            bound.destination = IndexAsPointer(intptr_t(position));
        }
    }

    if (!erased.empty())
    {
        for (const CurveID& id : erased)
            curveMap.erase(id);
        if (curveMap.empty())
        {
            boundCurves.clear();
            return;
        }
        std::vector<uint32_t, stl_allocator<uint32_t, kMemAnimationTempId>> newPosition(boundCurves.size(), 0);
        size_t kept = 0;
        for (size_t i = 0; i < boundCurves.size(); ++i)
        {
            if (boundCurves[i].bindCode == 0)
                continue;
            newPosition[i] = uint32_t(kept);
            boundCurves[kept++] = boundCurves[i];
        }
        boundCurves.resize(kept);
        for (auto& entry : curveMap)
            entry.second = newPosition[entry.second];
    }

    CalculateTransformRoots(root, transformRoots);
}

Nerin::Material* GetInstantiatedMaterial(const BoundMaterial& bound)
{
    if (bound.renderer == nullptr || bound.materialIndex < 0 || bound.materialIndex >= bound.renderer->GetMaterialCount())
        return nullptr;
    return bound.renderer->GetAndAssignInstantiatedMaterial(bound.materialIndex, true);
}

void SetBoundCurveFloatValue(const BoundCurve& bound, float value, const BoundMaterials& boundMaterials)
{
    switch (bound.GetKind())
    {
    case kTargetFloat:
        *static_cast<float*>(bound.destination) = value;
        bound.owner->AwakeFromLoad(kDefaultAwakeFromLoad);
        break;
    case kTargetBool:
        *static_cast<uint8_t*>(bound.destination) = (value > 0.001F || value < -0.001F) ? 1 : 0;
        bound.owner->AwakeFromLoad(kDefaultAwakeFromLoad);
        break;
    case kTargetBlendShapeWeight:
        static_cast<SkinnedMeshRenderer*>(bound.destination)->SetBlendShapeWeight(bound.bindCode >> 4, value);
        break;
    case kTargetMaterialFloat:
    case kTargetMaterialColorComponent:
    case kTargetMaterialTextureScaleOffset:
    {
        const size_t position = size_t(bound.GetIndex());
        if (position >= boundMaterials.size())
            break;
        Nerin::Material* material = GetInstantiatedMaterial(boundMaterials[position]);
        if (material == nullptr)
            break;
        Tintcraft::FastPropertyName name;
        name.index = int((bound.bindCode >> 4) & 0xFFFFFFu);
        const int component = int(bound.bindCode >> 28);
        if (bound.GetKind() == kTargetMaterialTextureScaleOffset)
            material->SetTextureScaleAndOffsetIndexed(name, component, value);
        else if (bound.GetKind() == kTargetMaterialColorComponent)
            material->SetColorIndexed(name, component, value);
        else
            material->SetFloat(name, value);
        break;
    }
    default:
        break;
    }
}

void SetBoundCurveVector3Value(const BoundCurve& bound, const Vector3f& value)
{
    if (bound.GetKind() == kTargetLocalPosition || bound.GetKind() == kTargetLocalScale)
        *static_cast<Vector3f*>(bound.destination) = value;
}

void SetBoundCurveQuaternionValue(const BoundCurve& bound, const Quaternionf& value)
{
    if (bound.GetKind() == kTargetLocalRotation)
        *static_cast<Quaternionf*>(bound.destination) = NormalizeSafe(value);
}

void CalculateTransformRoots(Transform& transform, AnimationTransforms& roots)
{
    if (transform.GetTemporaryFlags())
    {
        roots.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CalculateTransformRoots(*child, roots);
}

void ClearTransformTemporaryFlag(Transform& transform)
{
    transform.SetTemporaryFlags(false);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            ClearTransformTemporaryFlag(*child);
}
