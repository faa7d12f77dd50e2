#include "Runtime/Input/InputModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
class InputManagerService : public IInputManager
{
public:
    void GetMousePosition(float& x, float& y) const override
    {
        const InputManager* input = GetInputManagerPtr();
        x = input != nullptr ? input->GetMousePosition().x : 0.0F;
        y = input != nullptr ? input->GetMousePosition().y : 0.0F;
    }
    bool GetTextFieldInput() const override
    {
        const InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->GetTextFieldInput();
    }
    void SetQuitRequested(bool requested) override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetQuitRequested(requested);
        else
            m_QuitRequested = requested;
    }
    bool IsQuitRequested() const override
    {
        const InputManager* input = GetInputManagerPtr();
        return input != nullptr ? input->GetQuitRequested() : m_QuitRequested;
    }
    void ResetInputAxes() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ResetInputAxes();
    }

private:
    bool m_QuitRequested = false;
};

InputManagerService s_InputManagerService;

void AddInputClasses()
{
    AddImplementedClass(ClassID(InputManager), &InputManager::RegisterClass, &RegisterClass_InputManager);
}

template<void (InputManager::*Step)()>
void RunInputStep()
{
    if (InputManager* input = GetInputManagerPtr())
        (input->*Step)();
}

const PlayerLoopStepBinding kInputLoopSteps[] = {
    {PlayerLoopAction::InputProcess, &RunInputStep<&InputManager::ProcessInput>},
    {PlayerLoopAction::InputEndFrame, &RunInputStep<&InputManager::InputEndFrame>},
    {PlayerLoopAction::ResetInputAxes, &RunInputStep<&InputManager::ResetInputAxes>},
};

const EngineEventBinding kInputEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetIInputManager(&s_InputManagerService); }},
};
}

const EngineModule kInputModule = {
    .name = "Input",
    .addClasses = &AddInputClasses,
    .loopSteps = kInputLoopSteps,
    .events = kInputEvents,
};
