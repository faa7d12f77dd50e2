#pragma once
// Fixtures of the game-object tests. The class table registers most engine classes without a factory;
// the test environment gives a few of them small recording implementations (so AddComponent and cloning
// can produce them) and builds the message tables with handlers that record what they receive.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Tests/Support/Engine/LogCapture.h"

// Everything the recording classes saw, in order: "<name>:<event>".
std::vector<std::string>& EventLog();
void ClearEventLog();
int CountEvents(const std::string& entry);

// A plain component (class IDs 33 MeshFilter, 54 Rigidbody, 65 BoxCollider, 23 MeshRenderer, 59 HingeJoint).
// Its Transfer writes one reference and one integer, so cloning can show remapping.
class RecordingComponent : public Nerin::Component
{
public:
    DECLARE_OBJECT_SERIALIZE(RecordingComponent)
    RecordingComponent(MemLabelId label, ObjectCreationMode mode, int classID);
    int GetClassIDVirtualInternal() const override { return m_ClassID; }
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    std::string Tag() const;
    PPtr<Object> m_Reference;
    int m_Value = 0;
    int m_ClassID;
    std::string m_Label;
    // Called from WillDestroyComponent when set.
    void (*m_OnDestroy)(RecordingComponent&) = nullptr;
    // Called after a kLayerChanged message was recorded, when set.
    void (*m_OnMessage)(RecordingComponent&) = nullptr;
    // Called after a kTransformChanged message was recorded, when set.
    void (*m_OnMoved)(RecordingComponent&) = nullptr;
    // Called from Deactivate when set.
    void (*m_OnDeactivate)(RecordingComponent&) = nullptr;
};

// A behaviour (class IDs 108 Light, 20 Camera) that joins the Update list with m_Order.
class RecordingBehaviour : public Behaviour
{
public:
    RecordingBehaviour(MemLabelId label, ObjectCreationMode mode, int classID);
    ~RecordingBehaviour() override;
    int GetClassIDVirtualInternal() const override { return m_ClassID; }
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void Deactivate(DeactivateOperation operation) override;

    BehaviourListNode m_Node;
    int m_Order = 0;
    int m_ClassID;
    std::string m_Label;
    void (*m_OnUpdate)(RecordingBehaviour&) = nullptr;
};

// Creates a game object named `name` with a transform, active unless told otherwise.
Nerin::GameObject* MakeGameObject(const char* name, bool active = true);
// Adds a recording component of the class without checks; its label defaults to the game object's name.
RecordingComponent* AddRecording(Nerin::GameObject& go, int classID, const char* label = nullptr);
RecordingBehaviour* AddBehaviour(Nerin::GameObject& go, int classID, const char* label, int order = 0);
// Makes `child`'s transform a child of `parent`'s, keeping the local values.
void Parent(Nerin::GameObject& child, Nerin::GameObject& parent);
// Destroys every game object (with its components) still alive.
void DestroyAllGameObjects();
