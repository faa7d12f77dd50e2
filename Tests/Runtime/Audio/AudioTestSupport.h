#pragma once
// The audio tests' start: the object model with the audio module, and a manager in context slot 3 made
// as "mainData" would make it (defaults, then the settings a test gives, then AwakeFromLoad).

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

class AudioManager;

class AudioManagerTest : public ::testing::Test
{
protected:
    void TearDown() override;
    // Makes the manager, lets `configure` change its stored settings, awakes it.
    AudioManager& StartManager(const std::function<void(AudioManager&)>& configure = nullptr);
    // Destroys the manager and empties the slot.
    void DestroyManager();

    AudioManager* m_Manager = nullptr;
};

// A mono 16-bit WAV file in memory, `frames` frames of a saw wave at `rate`.
std::vector<uint8_t> MonoWav(int frames, int rate);
