#pragma once
// The Linux input tests' world: SDL's event queue and joysticks (video on the offscreen driver, or on a
// virtual X server for the X tests), an input manager in slot 1 and a GUI that records what is queued.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Input/InputEvent.h"

class InputManager;

class RecordingGUIManager : public IGUIManager
{
public:
    bool IsUsingMouse() const override { return false; }
    void QueueEvent(const InputEvent& event) override { events.push_back(event); }
    // The queued events other than kIgnore.
    std::vector<InputEvent> Delivered() const;
    std::vector<InputEvent> events;
};

class PlatformInputTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts SDL's video on the offscreen driver (or the display DISPLAY names when `x11`).
    bool StartVideo(bool x11);
    InputManager& Input() { return *m_Input; }
    // Routes every queued event.
    void RouteQueuedEvents();
    void PushKey(bool down, int scancode, int symbol, int modifiers = 0);
    void PushText(const char* utf8);
    void PushComposition(const char* utf8);

    RecordingGUIManager m_GUI;
    InputManager* m_Input = nullptr;
};

struct ExpectedKeyEvent
{
    int64_t type;
    int keyCode;
    int character;
    bool functionKey;
};
// Compares the records' type, key code, character and "fkey" bit with the expected list, in order.
void ExpectKeyEvents(const std::vector<InputEvent>& events, const std::vector<ExpectedKeyEvent>& expected);
