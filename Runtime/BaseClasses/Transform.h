#pragma once
// Transform: the placement of a game object and the link of game objects into a hierarchy. It stores only
// local values (rotation, position and scale relative to the parent), the parent and the ordered
// children; world values are computed on demand by walking up the parent chain. Any change invalidates the
// cached world matrices of the whole subtree, sets the changed flag and tells the components that handle
// kTransformChanged (with a mask: 1 position, 2 rotation, 8 scale, 0x20 parent).
//
// The full local-to-world matrix is cached per transform; after a change only the invalidated part of the
// chain is recomputed. Queries write those caches, so one hierarchy must not be used from two threads.

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class TransformChangeList;

class Transform : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(Transform, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Transform)
public:
    typedef std::vector<ImmediatePtr<Transform>, stl_allocator<ImmediatePtr<Transform>, kMemTransformId>> TransformComList;
    typedef TransformComList::iterator iterator;

    enum ChangeMask
    {
        kPositionChanged = 1 << 0,
        kRotationChanged = 1 << 1,
        kScaleChanged = 1 << 3,
        kParentingChanged = 1 << 5,
        kPositionAndRotationChanged = kPositionChanged | kRotationChanged,
        kPositionRotationAndScaleChanged = kPositionChanged | kRotationChanged | kScaleChanged,
        kAllChanged = kPositionRotationAndScaleChanged | kParentingChanged
    };
    enum SetParentOption
    {
        kNoSetParentOption = 0,
        kWorldPositionStays = 1 << 0
    };

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int flags) override;

    // Hierarchy.
    bool SetParent(Transform* parent, int options = kWorldPositionStays);
    void RemoveFromParent();
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return (int)m_Children.size(); }
    // The child at the index; null when the stored reference names no transform (a damaged file).
    Transform* GetChild(int index) const { return m_Children[index]; }
    // The game object of the child at the index; null when the child or its game object is missing.
    Nerin::GameObject* GetChildGameObjectPtr(int index) const
    {
        Transform* child = m_Children[index];
        return child ? child->GetGameObjectPtr() : nullptr;
    }
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }
    // The children and parent links themselves, for code that edits them in place (counted as an edit).
    TransformComList& GetChildrenInternal()
    {
        ++s_HierarchyVersion;
        return m_Children;
    }
    ImmediatePtr<Transform>& GetParentPtrInternal()
    {
        ++s_HierarchyVersion;
        return m_Father;
    }
    // Moves whenever any transform's children or parent may have changed, or a linked transform is
    // destroyed: a walk recorded over a hierarchy stays exact while it stands still.
    static uint32_t GetHierarchyVersion() { return s_HierarchyVersion; }
    Transform& GetRoot();
    iterator Find(const Transform* child);
    void ClearChild(Transform* child);
    void ClearChildrenParentPointer();
    // Takes out of the children the entries that name no transform and the transforms without a game
    // object (which nothing destroys with this one), clearing their parent; run before this transform's
    // hierarchy is destroyed, so that none of them keeps a parent that is gone.
    void DetachChildrenWithoutGameObject();
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);

    // Local placement.
    Vector3f GetLocalPosition() const { return m_LocalPosition; }
    Quaternionf GetLocalRotation() const { return m_LocalRotation; }
    Vector3f GetLocalScale() const { return m_LocalScale; }
    // The local fields themselves, for writers that store into them and then notify (animation).
    Quaternionf* GetLocalRotationField() { return &m_LocalRotation; }
    Vector3f* GetLocalPositionField() { return &m_LocalPosition; }
    Vector3f* GetLocalScaleField() { return &m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3f& degrees);
    void MakeEditorValuesLookNice();

    // World placement. A root's world position is its local one, read and written in place.
    Vector3f GetPosition() const { return m_Father.IsNull() ? m_LocalPosition : GetPositionBelowParent(); }
    void SetPosition(const Vector3f& position)
    {
        if (!m_Father.IsNull())
        {
            SetPositionBelowParent(position);
            return;
        }
        m_LocalPosition = position;
        SendTransformChanged(kPositionChanged);
    }
    void SetPositionWithoutNotification(const Vector3f& position);
    // True when a change of this transform reaches no component's handler: nothing on its game object
    // listens for transform changes and it has no children.
    bool IsChangeUnobserved() const { return m_WantsTransformChanged == 0 && m_Children.empty(); }
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void RotateAround(const Vector3f& worldAxis, float radians);
    void RotateAroundSafe(const Vector3f& worldAxis, float radians);
    void RotateAroundLocal(const Vector3f& localAxis, float radians);
    void RotateAroundLocalSafe(const Vector3f& localAxis, float radians);
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformPointWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset) const;
    void SetPositionWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset);
    Matrix3x3f GetWorldRotationAndScale() const;
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    // Notification and type upkeep. A change marks the caches and the changed flag; the game object's
    // handlers and the children hear of it only when there are any.
    void SendTransformChanged(int mask)
    {
        m_WorldMatrixCacheValid = 0;
        m_ChangedFlag = 1;
        if (m_WantsTransformChanged || (mask & kParentingChanged) || !m_Children.empty())
            NotifyTransformChanged(mask);
    }
    void SetCacheDirty();
    void RecalculateTransformType();
    TransformType GetLocalTransformType() const { return m_LocalTransformType; }
    bool GetChangedFlag() const { return m_ChangedFlag; }
    void SetChangedFlag(bool changed) { m_ChangedFlag = changed; }
    bool IsWorldMatrixCacheValid() const { return m_WorldMatrixCacheValid; }

    // Where scripts read and write a transform's position in place, as byte offsets into the object: the
    // local position, the parent reference (zero for a root), the children list's first and end pointers
    // (equal when it is empty), the listener flag, and the two bytes a change marks. A script may write
    // in place only what SetPosition would do on a root that nobody hears of (no listener, no children).
    // All -1 when the children list does not hold its ends as two pointers, which rules the in-place
    // access out.
    struct ScriptFieldOffsets
    {
        int localPosition;
        int father;
        int childrenBegin;
        int childrenEnd;
        int wantsTransformChanged;
        int worldMatrixCacheValid;
        int changedFlag;
    };
    static ScriptFieldOffsets GetScriptFieldOffsets();

    // Matrices.
    TransformType CalculateTransformMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    TransformType CalculateTransformMatrixIterative(Matrix4x4f& out) const;
    TransformType CalculateLocalTransformMatrix(Matrix4x4f& out) const;
    TransformType CalculateTransformMatrixDisableScale(Matrix4x4f& out) const;
    TransformType CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& out, Matrix4x4f& scaleOnly, float& uniformScale) const;
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    const Matrix4x4f& GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    const Matrix4x4f& GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const;
    TransformType GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;

private:
    friend class TransformChangeList;
    TransformType ParityCorrected(TransformType acc) const;
    void NotifyTransformChanged(int mask);
    // The message part of NotifyTransformChanged: the game object's handlers hear of the change.
    void SendChangeMessage(int mask);
    Vector3f GetPositionBelowParent() const;
    void SetPositionBelowParent(const Vector3f& position);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    // The marks of a change right after the local values: a writer that stores the values and then marks
    // them (the animation, every frame) finds both in the same or the next cache line.
    mutable uint8_t m_WorldMatrixCacheValid;
    uint8_t m_ChangedFlag;
    TransformType m_LocalTransformType;
    uint8_t m_WantsTransformChanged;
    mutable TransformType m_WorldMatrixCacheType;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
    mutable Matrix4x4f m_WorldMatrixCache;

    static uint32_t s_HierarchyVersion;
};

// Classification of a local scale: 0 none, 1 uniform, 2 non-uniform, with 4 added for mirroring.
TransformType ClassifyLocalScale(const Vector3f& scale);
// Folds a further local type into a chain's accumulated type (bits 1 and 2 ORed, bit 4 by parity).
inline TransformType CombineTransformType(TransformType acc, TransformType t)
{
    return TransformType(((acc | t) & 3) | ((acc ^ t) & 4));
}
inline TransformType FinishTransformType(TransformType t)
{
    return (t & kNonUniformScaleTransform) ? TransformType(t & ~kUniformScaleTransform) : t;
}

int GetTransformDepth(const Transform& transform);
bool IsChildOrSameTransform(const Transform& transform, const Transform& other);
std::string CalculateTransformPath(const Transform& transform, const Transform* root);
Transform* FindRelativeTransformWithPath(Transform& from, const char* path);
Transform* FindActiveTransformWithPath(const char* path);

void RegisterClass_Transform();
