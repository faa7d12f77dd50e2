#include "Tests/Runtime/Audio/AudioTestSupport.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kPlayerModule, &kAudioModule}, EngineTestEnvironment::kWithMessageHandlers));
}

AudioManager& AudioManagerTest::StartManager(const std::function<void(AudioManager&)>& configure)
{
    DestroyManager();
    m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager), 0, kMemBaseObject, kObjectCreateDefault));
    m_Manager->Reset();
    if (configure)
        configure(*m_Manager);
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    m_Manager->AwakeFromLoad(kDidLoadFromDisk);
    return *m_Manager;
}

void AudioManagerTest::DestroyManager()
{
    if (m_Manager == nullptr)
        return;
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
}

void AudioManagerTest::TearDown() { DestroyManager(); }

std::vector<uint8_t> MonoWav(int frames, int rate)
{
    ByteTable t;
    const int data = frames * 2;
    t.At(0, 0x46464952, 4).At(4, uint64_t(36 + data), 4).At(8, 0x45564157, 4).At(12, 0x20746d66, 4).At(16, 16, 4).At(20, 1, 2).At(22, 1, 2);
    t.At(24, uint64_t(rate), 4).At(28, uint64_t(rate * 2), 4).At(32, 2, 2).At(34, 16, 2).At(36, 0x61746164, 4).At(40, uint64_t(data), 4);
    for (int i = 0; i < frames; ++i)
        t.At(44 + size_t(i) * 2, uint16_t(int16_t((i % 100) * 100 - 5000)), 2);
    return t.out;
}
