#include "Tests/PlatformDependent/Linux/Input/PlatformInputTestSupport.h"

#include <cstring>

#include "PlatformDependent/Linux/Input/InputJoysticks.h"
#include "PlatformDependent/Linux/Input/InputKeyMaps.h"
#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "PlatformDependent/Linux/Input/TextInputView.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kPlayerModule, &kInputModule}));
}

std::vector<InputEvent> RecordingGUIManager::Delivered() const
{
    std::vector<InputEvent> out;
    for (const InputEvent& event : events)
        if (event.type != InputEvent::kIgnore)
            out.push_back(event);
    return out;
}

void PlatformInputTest::SetUp()
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
    m_Input = CreateObjectFromCode<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    SetIGUIManager(&m_GUI);
    InputInit();
}

void PlatformInputTest::TearDown()
{
    InputShutdown();
    SetIGUIManager(nullptr);
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(m_Input);
    SDL_Quit();
}

bool PlatformInputTest::StartVideo(bool x11)
{
    if (!x11)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void PlatformInputTest::RouteQueuedEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        InputRouteSDLEvent(event);
}

void PlatformInputTest::PushKey(bool down, int scancode, int symbol, int modifiers)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_Scancode(scancode);
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = uint16_t(modifiers);
    ASSERT_EQ(1, SDL_PushEvent(&event));
}

void PlatformInputTest::PushText(const char* utf8)
{
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    ASSERT_EQ(1, SDL_PushEvent(&event));
}

void PlatformInputTest::PushComposition(const char* utf8)
{
    SDL_Event event = {};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, utf8, sizeof(event.edit.text) - 1);
    ASSERT_EQ(1, SDL_PushEvent(&event));
}

void ExpectKeyEvents(const std::vector<InputEvent>& events, const std::vector<ExpectedKeyEvent>& expected)
{
    ASSERT_EQ(expected.size(), events.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "event " << i);
        EXPECT_EQ(expected[i].type, events[i].type);
        EXPECT_EQ(expected[i].keyCode, events[i].keyCode);
        EXPECT_EQ(expected[i].character, events[i].character);
        EXPECT_EQ(expected[i].functionKey, (events[i].modifiers & InputEvent::kFunctionKey) != 0);
    }
}
