#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"
#include "Tests/Support/Engine/TestGameObject.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

using Nerin::GameObject;

namespace
{
std::vector<std::string> s_EventLog;


std::string LabelOf(void* receiver)
{
    Object* object = static_cast<Object*>(receiver);
    if (RecordingComponent* c = dynamic_cast<RecordingComponent*>(object))
        return c->Tag();
    if (RecordingBehaviour* b = dynamic_cast<RecordingBehaviour*>(object))
        return b->m_Label;
    return "?";
}

void OnLayerChanged(void* receiver, int, MessageData&)
{
    s_EventLog.push_back(LabelOf(receiver) + ":layer");
    if (RecordingComponent* c = dynamic_cast<RecordingComponent*>(static_cast<Object*>(receiver)))
        if (c->m_OnMessage)
            c->m_OnMessage(*c);
}
void OnTransformChanged(void* receiver, int, MessageData& data)
{
    s_EventLog.push_back(LabelOf(receiver) + ":moved" + std::to_string(data.data.intValue));
    if (RecordingComponent* c = dynamic_cast<RecordingComponent*>(static_cast<Object*>(receiver)))
        if (c->m_OnMoved)
            c->m_OnMoved(*c);
}
void OnDidAddComponent(void* receiver, int, MessageData& data)
{
    Object* added = static_cast<Object*>(data.data.pointer);
    s_EventLog.push_back(LabelOf(receiver) + ":added" + std::to_string(added ? added->GetClassID() : 0));
}

template<int kClassID>
Object* ProduceRecordingComponent(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(RecordingComponent, label)(label, mode, kClassID);
}
template<int kClassID>
Object* ProduceRecordingBehaviour(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(RecordingBehaviour, label)(label, mode, kClassID);
}

class GameObjectEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartObjectModel(kObjectModelClassesOnly);

        Object::ClassIDToRTTI(ClassID(MeshFilter))->factory = &ProduceRecordingComponent<ClassID(MeshFilter)>;
        Object::ClassIDToRTTI(ClassID(Rigidbody))->factory = &ProduceRecordingComponent<ClassID(Rigidbody)>;
        Object::ClassIDToRTTI(ClassID(BoxCollider))->factory = &ProduceRecordingComponent<ClassID(BoxCollider)>;
        Object::ClassIDToRTTI(ClassID(MeshRenderer))->factory = &ProduceRecordingComponent<ClassID(MeshRenderer)>;
        Object::ClassIDToRTTI(ClassID(HingeJoint))->factory = &ProduceRecordingComponent<ClassID(HingeJoint)>;
        Object::ClassIDToRTTI(ClassID(Light))->factory = &ProduceRecordingBehaviour<ClassID(Light)>;
        Object::ClassIDToRTTI(ClassID(Camera))->factory = &ProduceRecordingBehaviour<ClassID(Camera)>;

        // MeshFilter and Light record layer and transform changes; MeshFilter also hears of new components.
        for (int classID : {(int)ClassID(MeshFilter), (int)ClassID(Light)})
        {
            GameObject::RegisterMessageHandler(classID, kLayerChanged, &OnLayerChanged, 0);
            GameObject::RegisterMessageHandler(classID, kTransformChanged, &OnTransformChanged, kMessageParamInt);
        }
        GameObject::RegisterMessageHandler(ClassID(MeshFilter), kDidAddComponent, &OnDidAddComponent, ClassID(Component));
        GameObject::InitializeMessageHandlers();
    }
    void TearDown() override
    {
        DestroyAllGameObjects();
        Object::CleanupAllClasses();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GameObjectEnvironment);
}

std::vector<std::string>& EventLog() { return s_EventLog; }
void ClearEventLog() { s_EventLog.clear(); }
int CountEvents(const std::string& entry) { return (int)std::count(s_EventLog.begin(), s_EventLog.end(), entry); }

RecordingComponent::RecordingComponent(MemLabelId label, ObjectCreationMode mode, int classID)
    : Nerin::Component(label, mode), m_ClassID(classID)
{
}

template<class TransferFunction>
void RecordingComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
    transfer.Transfer(m_Value, "m_Value");
}
IMPLEMENT_OBJECT_SERIALIZE(RecordingComponent)

std::string RecordingComponent::Tag() const
{
    if (!m_Label.empty())
        return m_Label;
    return GetGameObjectPtr() ? std::string(GetGameObjectPtr()->GetName()) : std::string("detached");
}

void RecordingComponent::Deactivate(DeactivateOperation operation)
{
    s_EventLog.push_back(Tag() + ":deactivate" + std::to_string((int)operation));
    if (m_OnDeactivate)
        m_OnDeactivate(*this);
}

void RecordingComponent::WillDestroyComponent()
{
    s_EventLog.push_back(Tag() + ":willdestroy");
    if (m_OnDestroy)
        m_OnDestroy(*this);
}

void RecordingComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    s_EventLog.push_back(Tag() + ":awake" + std::to_string((int)mode));
}

RecordingBehaviour::RecordingBehaviour(MemLabelId label, ObjectCreationMode mode, int classID)
    : Behaviour(label, mode), m_Node(this), m_ClassID(classID)
{
}

RecordingBehaviour::~RecordingBehaviour() { m_Node.RemoveFromList(); }

void RecordingBehaviour::AddToManager()
{
    s_EventLog.push_back(m_Label + ":add");
    GetBehaviourManager().AddBehaviour(m_Node, m_Order);
}

void RecordingBehaviour::RemoveFromManager()
{
    s_EventLog.push_back(m_Label + ":remove");
    GetBehaviourManager().RemoveBehaviour(m_Node);
}

void RecordingBehaviour::Update()
{
    s_EventLog.push_back(m_Label + ":update");
    if (m_OnUpdate)
        m_OnUpdate(*this);
}

void RecordingBehaviour::Deactivate(DeactivateOperation operation)
{
    s_EventLog.push_back(m_Label + ":deactivate" + std::to_string((int)operation));
    Behaviour::Deactivate(operation);
}

GameObject* MakeGameObject(const char* name, bool active)
{
    return &::MakeGameObject({ .name = name, .active = active });
}

RecordingComponent* AddRecording(GameObject& go, int classID, const char* label)
{
    // Produced and labelled before it is attached, so that its awakening is recorded under its label.
    RecordingComponent* c = static_cast<RecordingComponent*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
    if (label)
        c->m_Label = label;
    c->Reset();
    go.AddComponentInternal(c);
    return c;
}

RecordingBehaviour* AddBehaviour(GameObject& go, int classID, const char* label, int order)
{
    // Produced and labelled before it is attached, so that its joining is recorded under its label.
    RecordingBehaviour* b = static_cast<RecordingBehaviour*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
    b->m_Label = label;
    b->m_Order = order;
    b->Reset();
    go.AddComponentInternal(b);
    return b;
}

void Parent(GameObject& child, GameObject& parent)
{
    child.QueryTransform()->SetParent(parent.QueryTransform(), Transform::kNoSetParentOption);
}

void DestroyAllGameObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(GameObject), &objects);
    std::vector<int> roots;
    for (Object* o : objects)
    {
        Transform* t = static_cast<GameObject*>(o)->QueryTransform();
        if (t == nullptr || t->GetParent() == nullptr)
            roots.push_back(o->GetInstanceID());
    }
    for (int id : roots)
        if (GameObject* go = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(id)))
        {
            if (go->IsDestroying())
                UnloadGameObjectHierarchy(*go); // left half-destroyed by a test
            else
                DestroyObjectHighLevel(go, true);
        }
    ClearEventLog();
}
