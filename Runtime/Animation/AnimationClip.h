#pragma once
// AnimationClip (class 74): keyframed rotation, position and scale curves of transforms addressed by
// path, float curves of any numeric property (class ID, path, attribute and script), events sorted by
// time, the sample rate, wrap mode and local bounds, and the compiled muscle clip the animator plays,
// which lives in the clip's own blob allocator and goes with it. Motion (class 207, abstract) is the base
// of everything an animator state plays: it keeps the user lists of the objects using it.
//
// After any change of its curves or events, and after every load, a clip sends "OnDidModifyMotion" to
// its users, marks its cached range stale and tells its animation states, which rebind
// (ClipWasModified). Rotation curves are always plain in memory; a compressed clip packs
// them when written and unpacks them when read. A muscle clip read from a file is checked once; a damaged
// one is dropped with an error (GetRuntimeAsset then answers null). Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/QuaternionCurve.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/GameCode/UserList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/gaitrix/generic/Memory.h"

class AnimationState;
class CompressedAnimationCurve;
class MonoScript;
namespace gaitrix { namespace animation { struct ClipMuscleConstant; } }

class Motion : public NamedObject
{
    NERIN_DECLARE_OBJECT(Motion, NamedObject)
public:
    Motion(MemLabelId label, ObjectCreationMode mode);
    ~Motion() override;

    // Links the user's list and this motion's list to each other.
    void AddObjectUser(UserList& user) { m_UserList.AddUser(user); }
    // Sends the message, without data, to the owner of every linked list.
    void NotifyObjectUsers(const MessageIdentifier& message) { m_UserList.SendMessage(message); }
    UserList& GetUserList() { return m_UserList; }

protected:
    UserList m_UserList;
};

class AnimationClip : public Motion
{
    NERIN_DECLARE_OBJECT(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE(AnimationClip)
public:
    typedef ::QuaternionCurve QuaternionCurve;
    struct Vector3Curve
    {
        AnimationCurveVec3 curve;
        std::string path;

        static const char* GetTypeString() { return "Vector3Curve"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(curve, "curve");
            transfer.Transfer(path, "path");
        }
    };
    struct FloatCurve
    {
        AnimationCurve curve;
        std::string attribute;
        std::string path;
        int32_t classID = 0;
        PPtr<MonoScript> script;

        static const char* GetTypeString() { return "FloatCurve"; }
        static bool MightContainPPtr() { return true; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(curve, "curve");
            transfer.Transfer(attribute, "attribute");
            transfer.Transfer(path, "path");
            transfer.Transfer(classID, "classID");
            transfer.TransferWithTypeString(script, "script", "PPtr<MonoScript>", kHideInEditorMask);
        }
    };
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef List<AnimationState> AnimationStateList;

    enum { kLegacyAnimationType = 1, kHumanoidAnimationType = 3 };

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass() {}

    // Sets, merges (one component of a transform curve) or, with a null curve, removes a curve. Class ID
    // -1 is refused. Failures are logged.
    void SetCurve(const std::string& relativePath, int classID, PPtr<MonoScript> script, const std::string& propertyName, const AnimationCurve* curve);
    // Copies the identified curve (one component of a transform curve) into outCurve; false without one.
    bool GetCurve(const std::string& relativePath, int classID, PPtr<MonoScript> script, const std::string& propertyName, AnimationCurve* outCurve) const;
    // Append a record without looking for an existing one and without a notice.
    void AddRotationCurve(const AnimationCurveQuat& curve, const std::string& path);
    void AddPositionCurve(const AnimationCurveVec3& curve, const std::string& path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const std::string& path);
    void AddFloatCurve(const AnimationCurve& curve, const std::string& path, int classID, const std::string& attribute);
    void ClearCurves();
    // Keeps consecutive rotation keys on the short path and recomputes their slopes; calls the hook only.
    void EnsureQuaternionContinuity();
    // Inserts before the events of the same time, stamped with the next count of added events, then
    // notifies.
    void AddRuntimeEvent(const AnimationEvent& event);
    // How many events were added at run time so far: the stamp of the last one added.
    uint64_t GetAddedEventStamp() const { return m_AddedEventStamp; }
    // (start, stop) over every curve and event; (0, 1) for a clip without either. Cached.
    std::pair<float, float> GetRange();
    // The modification notice, for changes made to the curves or events from outside.
    void ClipWasModified();

    // Packs every rotation curve into out (logs once when a curve starts before time 0).
    void CompressCurves(std::vector<CompressedAnimationCurve>& out);
    // Replaces the rotation curves by the unpacked records; a damaged record gives an empty curve and
    // an error. No notice.
    void DecompressCurves(const std::vector<CompressedAnimationCurve>& compressed);

    bool IsHumanMotion() const { return m_AnimationType == kHumanoidAnimationType; }
    // The muscle clip when it has curves, else null.
    gaitrix::animation::ClipMuscleConstant* GetRuntimeAsset();
    uint32_t GetRuntimeAssetSize() const { return m_MuscleClipSize; }
    gaitrix::animation::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    bool GetCompressionEnabled() const { return m_Compressed; }
    void SetCompressionEnabled(bool compressed) { m_Compressed = compressed; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    const Events& GetEvents() const { return m_Events; }
    AnimationStateList& GetAnimationStates() { return m_AnimationStates; }

private:
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    void CallModificationHook();
    // After reading: leaves out the keys and events that a damaged file gives times or values that are
    // not finite numbers, with one error for each kind.
    void DropDamagedValues();

    AnimationStateList m_AnimationStates;
    float m_SampleRate;
    bool m_Compressed;
    int32_t m_WrapMode;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
    int32_t m_AnimationType;
    gaitrix::memory::ChainedAllocator m_ClipAllocator;
    gaitrix::animation::ClipMuscleConstant* m_MuscleClip;
    uint32_t m_MuscleClipSize;
    std::pair<float, float> m_CachedRange;
    AABB m_Bounds;
    uint64_t m_AddedEventStamp = 0;
};

void RegisterClass_Motion();
void RegisterClass_AnimationClip();
