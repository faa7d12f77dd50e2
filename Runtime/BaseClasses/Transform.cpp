#include "Runtime/BaseClasses/Transform.h"

// Sections:
//   Hierarchy
//   Local placement
//   World placement
//   Notification
//   Matrices
//   Field offsets for scripts

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

using Nerin::GameObject;

namespace
{
const float kScaleTolerance = 0.0001F;
const float kInverseScaleEpsilon = 0.00001F;

inline float SafeInverse(float s) { return std::fabs(s) <= kInverseScaleEpsilon ? 0.0F : 1.0F / s; }


bool IsFinite(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return (bits & 0x7F800000u) != 0x7F800000u;
}
float MakeFinite(float f) { return IsFinite(f) ? f : 0.0F; }

// In the type tree the placement fields carry 0x200000 beside 0x800, set on the field's node as soon as it
// is opened so that the float members inherit it. Only the describing visitor uses this wrapper.
template<class T>
struct TypeTreePlacementField
{
    T* value;
    static const char* GetTypeString() { return SerializeTraits<T>::GetTypeString(); }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag((TransferMetaFlags)0x200000);
        value->Transfer(transfer);
    }
};

template<class TransferFunction, class T>
void TransferPlacement(TransferFunction& transfer, T& value, const char* name)
{
    if constexpr (TransferFunction::IsProxyTransfer())
    {
        TypeTreePlacementField<T> field{&value};
        transfer.Transfer(field, name, (TransferMetaFlags)0x800);
    }
    else
        transfer.Transfer(value, name, (TransferMetaFlags)0x800);
}

int s_FindNesting = 0;
struct NestingGuard
{
    NestingGuard() { ++s_FindNesting; }
    ~NestingGuard() { --s_FindNesting; }
};
}

TransformType ClassifyLocalScale(const Vector3f& s)
{
    if (std::fabs(s.x - s.y) < kScaleTolerance && std::fabs(s.y - s.z) < kScaleTolerance)
    {
        if (std::fabs(s.x - 1.0F) < kScaleTolerance)
            return kNoScaleTransform;
        return s.x < 0.0F ? TransformType(kNonUniformScaleTransform | kOddNegativeScaleTransform) : kUniformScaleTransform;
    }
    if (s.x * s.y * s.z < 0.0F)
        return TransformType(kNonUniformScaleTransform | kOddNegativeScaleTransform);
    return kNonUniformScaleTransform;
}

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Nerin::Component(label, mode)
    , m_LocalPosition(0.0F, 0.0F, 0.0F)
    , m_LocalScale(0.0F, 0.0F, 0.0F)
    , m_WorldMatrixCacheValid(0)
    , m_ChangedFlag(0)
    , m_LocalTransformType(kNoScaleTransform)
    , m_WantsTransformChanged(0)
    , m_WorldMatrixCacheType(kNoScaleTransform)
{
}

uint32_t Transform::s_HierarchyVersion = 0;

Transform::~Transform()
{
    // A destroyed hierarchy keeps its inner links to the end: a recorded walk must not reach it.
    if (!m_Father.IsNull() || !m_Children.empty())
        ++s_HierarchyVersion;
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferPlacement(transfer, m_LocalRotation, "m_LocalRotation");
    TransferPlacement(transfer, m_LocalPosition, "m_LocalPosition");
    TransferPlacement(transfer, m_LocalScale, "m_LocalScale");
    if ((transfer.GetFlags() & kFlagCopySerialized) == 0)
    {
        if constexpr (TransferFunction::IsReading())
            ++s_HierarchyVersion;
        transfer.Transfer(m_Children, "m_Children", (TransferMetaFlags)0x10041);
        transfer.Transfer(m_Father, "m_Father", (TransferMetaFlags)0x10001);
    }
    if constexpr (TransferFunction::IsReading())
        RecalculateTransformType();
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f(0.0F, 0.0F, 0.0F);
    m_LocalScale = Vector3f(1.0F, 1.0F, 1.0F);
    m_LocalTransformType = kNoScaleTransform;
    m_WorldMatrixCacheValid = 0;
    m_ChangedFlag = 1;
    if (GetGameObjectPtr())
        SendTransformChanged(kAllChanged);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetCacheDirty();
    if (mode & kDidLoadFromDisk)
        return;
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    ++s_HierarchyVersion;
    for (int i = 0; i < 4; ++i)
        m_LocalRotation[i] = MakeFinite(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = MakeFinite(m_LocalPosition[i]);
        m_LocalScale[i] = MakeFinite(m_LocalScale[i]);
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    RecalculateTransformType();

    // A chain of parents that comes back to this transform would make every walk up or down it endless.
    // The two-speed walk ends on any chain; a circle is broken by the transform on it that checks first.
    Transform* slow = m_Father;
    Transform* fast = m_Father;
    bool circular = false;
    while (fast != nullptr && (Transform*)fast->m_Father != nullptr)
    {
        slow = slow->m_Father;
        fast = ((Transform*)fast->m_Father)->m_Father;
        if (slow == fast)
        {
            circular = true;
            break;
        }
    }
    bool onCircle = false;
    if (circular)
    {
        Transform* t = slow;
        do
        {
            onCircle |= t == this;
            t = t->m_Father;
        } while (t != slow);
    }
    if (onCircle)
    {
        ErrorStringWithID("CheckConsistency: Transform is its own ancestor. Detaching it from its parent.", GetInstanceID());
        ((Transform*)m_Father)->ClearChild(this);
        m_Father = nullptr;
    }

    if (Transform* parent = m_Father)
        if (parent->Find(this) == parent->end())
            parent->m_Children.push_back(ImmediatePtr<Transform>(this));

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringWithID("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if ((Transform*)child->m_Father != this)
        {
            ErrorStringWithID("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Listed twice, the child would be destroyed twice with this transform.
        bool listedBefore = false;
        for (size_t j = 0; j < i && !listedBefore; ++j)
            listedBefore = (Transform*)m_Children[j] == child;
        if (listedBefore)
        {
            ErrorStringWithID("CheckConsistency: Transform child is listed twice", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        ++i;
    }
}

void Transform::DetachChildrenWithoutGameObject()
{
    ++s_HierarchyVersion;
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
        {
            ++i;
            continue;
        }
        if (child != nullptr && (Transform*)child->m_Father == this)
            child->m_Father = nullptr;
        m_Children.erase(m_Children.begin() + i);
    }
}

int Transform::CalculateSupportedMessages()
{
    GameObject* go = GetGameObjectPtr();
    return go && go->WillHandleMessage(kTransformChanged) ? 8 : 0;
}

void Transform::SupportedMessagesDidChange(int flags) { m_WantsTransformChanged = (flags & 8) ? 1 : 0; }

// ---------------------------------------------------------------------------------------------------
// Hierarchy

bool Transform::SetParent(Transform* parent, int options)
{
    GameObject* go = GetGameObjectPtr();
    GameObject* parentGO = parent ? parent->GetGameObjectPtr() : nullptr;
    if ((go && go->IsDestroying()) || (parentGO && parentGO->IsDestroying()))
        return false;
    Transform* oldParent = m_Father;
    GameObject* oldParentGO = oldParent ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentGO && oldParentGO->IsActivating()) || (parentGO && parentGO->IsActivating()))
    {
        ErrorStringWithID("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    for (Transform* t = parent; t != nullptr; t = t->m_Father)
        if (t == this)
            return false;

    Vector3f worldPosition = GetPosition();
    Quaternionf worldRotation = GetRotation();
    Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    RemoveFromParent();
    if (parent)
        parent->m_Children.push_back(ImmediatePtr<Transform>(this));
    m_Father = parent;
    ++s_HierarchyVersion;

    if (options & kWorldPositionStays)
    {
        SetRotationSafe(worldRotation);
        m_LocalPosition = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
        SendTransformChanged(kPositionChanged);
        SetWorldRotationAndScale(worldRotationAndScale);
        SendTransformChanged(kParentingChanged);
    }
    else
        SendTransformChanged(kAllChanged);
    SetCacheDirty();
    return true;
}

void Transform::RemoveFromParent()
{
    if (Transform* parent = m_Father)
        parent->ClearChild(this);
}

Transform& Transform::GetRoot()
{
    Transform* t = this;
    while (Transform* parent = t->m_Father)
        t = parent;
    return *t;
}

Transform::iterator Transform::Find(const Transform* child)
{
    for (iterator it = m_Children.begin(); it != m_Children.end(); ++it)
        if ((Transform*)*it == child)
            return it;
    return m_Children.end();
}

void Transform::ClearChild(Transform* child)
{
    iterator it = Find(child);
    if (it != m_Children.end())
        m_Children.erase(it);
    ++s_HierarchyVersion;
}

void Transform::ClearChildrenParentPointer()
{
    ++s_HierarchyVersion;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if ((Transform*)child->m_Father == this)
                child->m_Father = nullptr;
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* go = GetGameObjectPtr())
        go->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            child->BroadcastMessageAny(message, data);
}

int GetTransformDepth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* t = transform.GetParent(); t; t = t->GetParent())
        ++depth;
    return depth;
}

bool IsChildOrSameTransform(const Transform& transform, const Transform& other)
{
    for (const Transform* t = &transform; t; t = t->GetParent())
        if (t == &other)
            return true;
    return false;
}

std::string CalculateTransformPath(const Transform& transform, const Transform* root)
{
    std::string path;
    for (const Transform* t = &transform; t && t != root; t = t->GetParent())
        path = path.empty() ? std::string(t->GetName()) : std::string(t->GetName()) + "/" + path;
    return path;
}

Transform* FindRelativeTransformWithPath(Transform& from, const char* path)
{
    NestingGuard guard;
    if (s_FindNesting > 2000 || path == nullptr)
        return nullptr;
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);
    if (path[0] == '.' && path[1] == '.' && (path[2] == '/' || path[2] == 0))
    {
        Transform* parent = from.GetParent();
        if (parent == nullptr)
            return nullptr;
        return path[2] == 0 ? parent : FindRelativeTransformWithPath(*parent, path + 3);
    }
    const char* slash = std::strchr(path, '/');
    size_t length = slash ? (size_t)(slash - path) : std::strlen(path);
    for (int i = 0; i < from.GetChildrenCount(); ++i)
    {
        Transform* child = from.GetChild(i);
        if (child == nullptr)
            continue;
        const char* name = child->GetName();
        if (std::strlen(name) != length || std::strncmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = FindRelativeTransformWithPath(*child, slash + 1))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool rootOnly = false;
    if (path[0] == '/')
    {
        rootOnly = true;
        ++path;
    }
    if (path[0] == 0 || !Nerin::HasGameObjectManager())
        return nullptr;
    const char* slash = std::strchr(path, '/');
    size_t length = slash ? (size_t)(slash - path) : std::strlen(path);
    Nerin::GameObjectManager& manager = Nerin::GetGameObjectManager();
    for (List<GameObject>* list : {&manager.m_TaggedNodes, &manager.m_ActiveNodes})
    {
        for (ListNode<GameObject>* node = list->begin(); node != list->end(); node = node->GetNext())
        {
            GameObject* go = node->GetData();
            const char* name = go->GetName();
            if (std::strlen(name) != length || std::strncmp(name, path, length) != 0)
                continue;
            Transform* transform = go->QueryTransform();
            if (transform == nullptr || (rootOnly && transform->GetParent()))
                continue;
            const char* rest = slash ? slash + 1 : path + length;
            if (rest[0] == 0)
            {
                if (go->IsActive())
                    return transform;
                continue;
            }
            Transform* found = FindRelativeTransformWithPath(*transform, rest);
            if (found && found->GetGameObjectPtr() && found->GetGameObjectPtr()->IsActive())
                return found;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Local placement

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation) { SetLocalRotation(NormalizeSafe(rotation)); }

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalScale = scale;
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

void Transform::SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    SendTransformChanged(kPositionAndRotationChanged);
}

Vector3f Transform::GetLocalEulerAngles() const
{
    Vector3f radians = QuaternionToEuler(NormalizeSafe(m_LocalRotation));
    return radians * 57.295776F;
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    m_LocalRotation = NormalizeSafe(EulerToQuaternion(degrees * 0.017453294F));
    SendTransformChanged(kRotationChanged);
}

void Transform::MakeEditorValuesLookNice()
{
    auto snap = [](float& v) {
        float magnitude = std::fabs(v);
        if (magnitude >= 16777216.0F)
            return;
        if (magnitude < 1.1920929e-07F)
        {
            v = 0.0F;
            return;
        }
        float fraction = magnitude - std::floor(magnitude);
        if (fraction < 0.00001F || fraction > 0.99999F)
            v = std::copysign(std::round(magnitude), v);
    };
    for (int i = 0; i < 3; ++i)
    {
        snap(m_LocalPosition[i]);
        snap(m_LocalScale[i]);
    }
}

// ---------------------------------------------------------------------------------------------------
// World placement

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* t = this; t; t = t->m_Father)
        p = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
    return p;
}

Vector3f Transform::GetPositionBelowParent() const
{
    Vector3f p = m_LocalPosition;
    for (const Transform* t = m_Father; t; t = t->m_Father)
        p = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
    return p;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf q = m_LocalRotation;
    for (const Transform* t = m_Father; t; t = t->m_Father)
        q = t->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    for (const Transform* t = m_Father; t; t = t->m_Father)
    {
        p = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
        q = t->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f p = m_Father ? ((Transform*)m_Father)->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_LocalTransformType != kNoScaleTransform)
        p = Vector3f(p.x * SafeInverse(m_LocalScale.x), p.y * SafeInverse(m_LocalScale.y), p.z * SafeInverse(m_LocalScale.z));
    return p;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const { return RotateVectorByQuat(GetRotation(), direction); }
Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    Transform* parent = m_Father;
    m_LocalPosition = parent ? parent->InverseTransformPoint(position) : position;
}

void Transform::SetPositionBelowParent(const Vector3f& position)
{
    SetPositionWithoutNotification(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    Transform* parent = m_Father;
    m_LocalRotation = parent ? Conjugate(parent->GetRotation()) * rotation : rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    Transform* parent = m_Father;
    m_LocalRotation = NormalizeSafe(parent ? Conjugate(parent->GetRotation()) * rotation : rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = m_Father;
    if (parent)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = Conjugate(parent->GetRotation()) * rotation;
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
    }
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    SendTransformChanged(kPositionAndRotationChanged);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSafeWithoutNotification(position, rotation);
    SendTransformChanged(kPositionAndRotationChanged);
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float radians)
{
    float half = radians * 0.5F;
    float s = std::sin(half);
    Quaternionf a(localAxis.x * s, localAxis.y * s, localAxis.z * s, std::cos(half));
    Quaternionf q = m_LocalRotation * a;
    m_LocalRotation = q / Magnitude(q);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocalSafe(const Vector3f& localAxis, float radians)
{
    float sqr = Dot(localAxis, localAxis);
    if (sqr <= 0.00001F)
        return;
    RotateAroundLocal(localAxis / std::sqrt(sqr), radians);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    RotateAroundLocal(RotateVectorByQuat(Conjugate(GetRotation()), worldAxis), radians);
}

void Transform::RotateAroundSafe(const Vector3f& worldAxis, float radians)
{
    RotateAroundLocalSafe(RotateVectorByQuat(Conjugate(GetRotation()), worldAxis), radians);
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset) const
{
    return GetPosition() + (worldPoint - TransformPoint(localOffset));
}

void Transform::SetPositionWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset)
{
    SetPosition(TransformPointWithLocalOffset(worldPoint, localOffset));
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f local;
    QuaternionToMatrix(m_LocalRotation, local);
    local.Scale(m_LocalScale);
    if (Transform* parent = m_Father)
    {
        Matrix3x3f result = parent->GetWorldRotationAndScale();
        result *= local;
        return result;
    }
    return local;
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    m_LocalScale = Vector3f(1.0F, 1.0F, 1.0F);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    inverse *= worldRotationAndScale;
    m_LocalScale = Vector3f(inverse[0], inverse[4], inverse[8]);
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f result;
    QuaternionToMatrix(Conjugate(GetRotation()), result);
    result *= GetWorldRotationAndScale();
    return result;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f m = GetWorldScale();
    return Vector3f(m[0], m[4], m[8]);
}

// ---------------------------------------------------------------------------------------------------
// Notification

void Transform::SendChangeMessage(int mask)
{
    if (GameObject* go = GetGameObjectPtr())
    {
        MessageData data;
        data.SetInt(mask);
        go->SendMessageAny(kTransformChanged, data);
    }
}

void Transform::NotifyTransformChanged(int mask)
{
    if (m_WantsTransformChanged || (mask & kParentingChanged))
    {
        if (GameObject* go = GetGameObjectPtr())
        {
            if (m_WantsTransformChanged)
                SendChangeMessage(mask);
            if (mask & kParentingChanged)
                go->TransformParentHasChanged();
        }
    }
    // By index: a handler may change the children.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            child->SendTransformChanged(mask | kPositionChanged);
}

void Transform::SetCacheDirty()
{
    m_WorldMatrixCacheValid = 0;
    m_ChangedFlag = 1;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            child->SetCacheDirty();
}

void Transform::RecalculateTransformType() { m_LocalTransformType = ClassifyLocalScale(m_LocalScale); }

// ---------------------------------------------------------------------------------------------------
// Matrices

TransformType Transform::CalculateLocalTransformMatrix(Matrix4x4f& out) const
{
    if (m_LocalTransformType != kNoScaleTransform)
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTR(m_LocalPosition, m_LocalRotation);
    return m_LocalTransformType;
}

TransformType Transform::ParityCorrected(TransformType acc) const
{
    if (acc & kOddNegativeScaleTransform)
    {
        int parity = 0;
        for (const Transform* t = this; t; t = t->m_Father)
            parity ^= (t->m_LocalTransformType & kOddNegativeScaleTransform) ? 1 : 0;
        acc = TransformType((acc & ~kOddNegativeScaleTransform) | (parity ? kOddNegativeScaleTransform : 0));
    }
    return FinishTransformType(acc);
}

TransformType Transform::CalculateTransformMatrix(Matrix4x4f& out) const
{
    if (m_WorldMatrixCacheValid)
    {
        out = m_WorldMatrixCache;
        return m_WorldMatrixCacheType;
    }

    const Transform* chain[32];
    int count = 0;
    chain[count++] = this;
    const Transform* base = nullptr;
    TransformType acc = kNoScaleTransform;
    const Transform* t = m_Father;
    while (t)
    {
        if (t->m_WorldMatrixCacheValid)
        {
            base = t;
            break;
        }
        if (count == 31)
        {
            Matrix4x4f unused;
            acc = t->CalculateTransformMatrixIterative(unused);
            base = t;
            break;
        }
        chain[count++] = t;
        t = t->m_Father;
    }

    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* entry = chain[i];
        Matrix4x4f local;
        TransformType localType = entry->CalculateLocalTransformMatrix(local);
        if (base)
        {
            MultiplyMatrices4x4(&base->m_WorldMatrixCache, &local, &entry->m_WorldMatrixCache);
            acc = acc | localType | base->m_WorldMatrixCacheType;
        }
        else
        {
            entry->m_WorldMatrixCache = local;
            acc = acc | localType;
        }
        entry->m_WorldMatrixCacheType = entry->ParityCorrected(acc);
        entry->m_WorldMatrixCacheValid = 1;
        base = entry;
    }
    out = m_WorldMatrixCache;
    return m_WorldMatrixCacheType;
}

TransformType Transform::CalculateTransformMatrixIterative(Matrix4x4f& out) const
{
    if (m_WorldMatrixCacheValid)
    {
        out = m_WorldMatrixCache;
        return m_WorldMatrixCacheType;
    }
    Matrix4x4f m;
    TransformType acc = CalculateLocalTransformMatrix(m);
    for (const Transform* t = m_Father; t; t = t->m_Father)
    {
        Matrix4x4f product;
        if (t->m_WorldMatrixCacheValid)
        {
            MultiplyMatrices4x4(&t->m_WorldMatrixCache, &m, &product);
            m = product;
            acc = acc | t->m_WorldMatrixCacheType;
            break;
        }
        Matrix4x4f local;
        acc = acc | t->CalculateLocalTransformMatrix(local);
        MultiplyMatrices4x4(&local, &m, &product);
        m = product;
    }
    m_WorldMatrixCache = m;
    m_WorldMatrixCacheType = ParityCorrected(acc);
    m_WorldMatrixCacheValid = 1;
    out = m;
    return acc;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    CalculateTransformMatrix(m);
    return m;
}

TransformType Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    TransformType type = m_LocalTransformType;
    for (const Transform* t = m_Father; t; t = t->m_Father)
    {
        p = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
        q = t->m_LocalRotation * q;
        type = CombineTransformType(type, t->m_LocalTransformType);
    }
    position = p;
    rotation = q;
    return FinishTransformType(type);
}

TransformType Transform::CalculateTransformMatrixDisableScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    TransformType type = GetPositionAndRotationWithTransformType(position, rotation);
    out.SetTR(position, rotation);
    return type;
}

TransformType Transform::CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& out, Matrix4x4f& scaleOnly, float& uniformScale) const
{
    uniformScale = m_LocalScale.x;
    TransformType type = CalculateLocalTransformMatrix(out);
    for (const Transform* t = m_Father; t; t = t->m_Father)
    {
        Matrix4x4f local, product;
        type = CombineTransformType(type, t->CalculateLocalTransformMatrix(local));
        MultiplyMatrices4x4(&local, &out, &product);
        out = product;
        uniformScale *= t->m_LocalScale.x;
    }
    type = FinishTransformType(type);
    if (type & kNonUniformScaleTransform)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        MultiplyMatrices4x4(&inverse, &out, &scaleOnly);
        scaleOnly[12] = scaleOnly[13] = scaleOnly[14] = 0.0F;
        out.SetTR(position, rotation);
        uniformScale = 1.0F;
    }
    else
        scaleOnly.SetIdentity();
    return type;
}

TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const
{
    Matrix4x4f full;
    TransformType type = CalculateTransformMatrix(full);
    if (type & (kUniformScaleTransform | kNonUniformScaleTransform))
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        MultiplyMatrices4x4(&inverse, &full, &out);
        out[12] = out[13] = out[14] = 0.0F;
    }
    else
        out.SetIdentity();
    return type;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalTransformType != kNoScaleTransform)
    {
        Matrix4x4f scale, product;
        scale.SetScale(Vector3f(SafeInverse(m_LocalScale.x), SafeInverse(m_LocalScale.y), SafeInverse(m_LocalScale.z)));
        MultiplyMatrices4x4(&scale, &m, &product);
        m = product;
    }
    if (Transform* parent = m_Father)
    {
        Matrix4x4f parentMatrix = parent->GetWorldToLocalMatrix();
        Matrix4x4f product;
        MultiplyMatrices4x4(&m, &parentMatrix, &product);
        m = product;
    }
    return m;
}

const Matrix4x4f& Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
    return out;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f m;
    return GetLocalToWorldMatrixNoScale(m);
}

const Matrix4x4f& Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTRInverse(position, rotation);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f m;
    return GetWorldToLocalMatrixNoScale(m);
}

// ---------------------------------------------------------------------------------------------------
// Field offsets for scripts

Transform::ScriptFieldOffsets Transform::GetScriptFieldOffsets()
{
    // The two ends are found on a list of this type holding two entries in room for four: the one word
    // of the list object equal to its first entry's address, and the one equal to one past its last.
    TransformComList probe;
    probe.reserve(4);
    probe.resize(2);
    int begin = -1, end = -1, matches = 0;
    for (size_t offset = 0; offset + sizeof(void*) <= sizeof(probe); offset += sizeof(void*))
    {
        const void* word;
        std::memcpy(&word, reinterpret_cast<const char*>(&probe) + offset, sizeof(word));
        if (word == probe.data())
        {
            begin = int(offset);
            matches++;
        }
        else if (word == probe.data() + probe.size())
        {
            end = int(offset);
            matches++;
        }
    }
    if (begin < 0 || end < 0 || matches != 2 || probe.capacity() == probe.size())
        return { -1, -1, -1, -1, -1, -1, -1 };

    static_assert(sizeof(ImmediatePtr<Transform>) == sizeof(uintptr_t), "a parent reference is one word, zero for none");
    // The class is not standard-layout (it has virtual functions), which offsetof accepts on this
    // compiler for a class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const int children = int(offsetof(Transform, m_Children));
    return { int(offsetof(Transform, m_LocalPosition)),
             int(offsetof(Transform, m_Father)),
             children + begin,
             children + end,
             int(offsetof(Transform, m_WantsTransformChanged)),
             int(offsetof(Transform, m_WorldMatrixCacheValid)),
             int(offsetof(Transform, m_ChangedFlag)) };
#pragma GCC diagnostic pop
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
NERIN_IMPLEMENT_CLASS(Transform, nullptr, nullptr, nullptr)
