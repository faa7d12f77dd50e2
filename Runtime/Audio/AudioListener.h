#pragma once
// AudioListener (class 81): the player's ears. Every frame, or every fixed step when it rides on a physics
// body, it hands the kit the position, velocity and orientation of its game object as 3D listener 0. The
// manager keeps the registered listeners in the order they were added; the newest is the current one.
// The filter components on its game object run on the manager's "FX_IgnoreVol" group, which every source
// that does not bypass the listener's effects passes through. Main thread only.

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    NERIN_DECLARE_OBJECT(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE(AudioListener)
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    ~AudioListener() override;

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Sends position, velocity, forward and up to the kit through the manager.
    void DoUpdate();
    // Moves the units of the filters on the game object (again) onto the FX group, in component order.
    void ApplyFilters();
    void OnAddComponent() { ApplyFilters(); }
    // Kit shutdown: releases the units of the filters on the game object.
    void Cleanup();
    static void InitializeClass();

    // The world position at the last update (or at registration).
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    // 0 not yet chosen, 1 fixed step, 2 every frame.
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    // Records a transform's instance ID (0 for none); the updates keep following the own transform.
    void SetAlternativeTransform(int instanceID) { m_AlternativeTransform = instanceID; }
    int GetAlternativeTransform() const { return m_AlternativeTransform; }

    ListNode<AudioListener> m_Node;

private:
    Vector3f m_LastPosition;
    int m_UpdateMode;
    int m_AlternativeTransform;
};

void RegisterClass_AudioListener();
