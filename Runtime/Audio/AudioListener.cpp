#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

NERIN_IMPLEMENT_CLASS(AudioListener, &AudioListener::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
INSTANTIATE_TEMPLATE_TRANSFER(AudioListener)

namespace
{
    Vector3f UnitOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > Vector3f::epsilon ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
    }

    void LogKitFailure(int result)
    {
        if (result != kAudioKitOk)
            ErrorString(AudioKitErrorString(result));
    }

    void ListenerDidAddComponent(void* receiver, int, MessageData&) { static_cast<AudioListener*>(static_cast<Object*>(receiver))->OnAddComponent(); }
}

void AudioListener::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(AudioListener), kDidAddComponent, &ListenerDidAddComponent, ClassID(Component));
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    Nerin::GameObject* go = GetGameObjectPtr();
    if (system == nullptr || go == nullptr)
        return;
    const AudioKitChannelGroup group = manager->GetChannelGroup(AudioManager::kGroupFXIgnoreVolume);
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Nerin::Component& component = go->GetComponentAtIndex(i);
        const AudioKitDSP unit = component.IsDerivedFrom(ClassID(AudioFilter)) ? static_cast<AudioFilter&>(component).GetDSP()
                                                                              : manager->GetOrCreateScriptDSP(component);
        if (!unit)
            continue;
        LogKitFailure(system->DSPRemove(unit));
        LogKitFailure(system->ChannelGroupAddDSP(group, unit));
    }
}

void AudioListener::Cleanup()
{
    if (Nerin::GameObject* go = GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Nerin::Component& component = go->GetComponentAtIndex(i);
            if (component.IsDerivedFrom(ClassID(AudioFilter)))
                static_cast<AudioFilter&>(component).Cleanup();
        }
}

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Node(this), m_LastPosition(0.0F, 0.0F, 0.0F), m_UpdateMode(0), m_AlternativeTransform(0)
{
}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    m_Node.RemoveFromList();
}

void AudioListener::Update()
{
    if (m_UpdateMode == 0)
        m_UpdateMode = GetAutomaticAudioUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_UpdateMode == 0)
        m_UpdateMode = GetAutomaticAudioUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const Transform& transform = GetTransform();
    const Vector3f p = transform.GetPosition();
    // Without a time manager there is no time step to measure the displacement over.
    TimeManager* time = GetTimeManagerPtr();
    const Vector3f v = time != nullptr ? (p - m_LastPosition) * time->GetInvDeltaTime() : Vector3f(0.0F, 0.0F, 0.0F);
    const Vector3f forward = UnitOrZero(transform.TransformDirection(Vector3f(0.0F, 0.0F, 1.0F)));
    const Vector3f up = UnitOrZero(transform.TransformDirection(Vector3f(0.0F, 1.0F, 0.0F)));
    const float position[3] = {p.x, p.y, p.z}, velocity[3] = {v.x, v.y, v.z};
    const float upAxis[3] = {up.x, up.y, up.z}, forwardAxis[3] = {forward.x, forward.y, forward.z};
    manager->UpdateListener(position, velocity, upAxis, forwardAxis);
    m_LastPosition = p;
}

void AudioListener::AddToManager()
{
    m_LastPosition = GetTransform().GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}
