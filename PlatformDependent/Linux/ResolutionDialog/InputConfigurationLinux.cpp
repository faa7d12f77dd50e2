#include "PlatformDependent/Linux/ResolutionDialog/InputConfigurationLinux.h"

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/Input/InputJoysticks.h"
#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Interfaces/IInputConfiguration.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    // The input manager and the joysticks as the configuration dialog uses them. While the dialog runs the
    // player's event route does not: the joysticks' SDL events are routed here, before they are read.
    class InputConfigurationLinux : public IInputConfiguration
    {
    public:
        int GetAxisCount() const override
        {
            const InputManager* input = GetInputManagerPtr();
            return input != nullptr ? int(input->GetAxes().size()) : 0;
        }

        InputAxisBinding GetAxis(int index) const override
        {
            InputAxisBinding binding;
            const InputManager* input = GetInputManagerPtr();
            if (input == nullptr || index < 0 || index >= int(input->GetAxes().size()))
                return binding;
            const InputAxis& axis = input->GetAxes()[size_t(index)];
            binding.name = axis.GetName();
            binding.positiveLabel = axis.GetDescriptiveName(false);
            binding.negativeLabel = axis.GetDescriptiveName(true);
            binding.type = axis.type;
            binding.positiveButton = axis.positiveButton;
            binding.negativeButton = axis.negativeButton;
            binding.altPositiveButton = axis.altPositiveButton;
            binding.altNegativeButton = axis.altNegativeButton;
            binding.joyNum = axis.joyNum;
            binding.axis = axis.axis;
            return binding;
        }

        void SetAxisBindings(int index, const InputAxisBinding& binding) override
        {
            InputManager* input = GetInputManagerPtr();
            if (input == nullptr || index < 0 || index >= int(input->GetAxes().size()))
                return;
            InputAxis& axis = input->GetAxes()[size_t(index)];
            axis.positiveButton = binding.positiveButton;
            axis.negativeButton = binding.negativeButton;
            axis.altPositiveButton = binding.altPositiveButton;
            axis.altNegativeButton = binding.altNegativeButton;
            axis.joyNum = binding.joyNum;
            axis.axis = binding.axis;
        }

        int StringToKey(const std::string& name) const override { return ::StringToKey(name); }
        std::string KeyToString(int keyCode) const override { return ::KeyToString(keyCode); }
        std::string GetNiceKeyname(int keyCode) const override { return ::GetNiceKeyname(keyCode); }
        std::string GetJoystickAxisName(int joyNum, int axis) const override { return ::GetJoystickAxisName(joyNum, axis); }

        void SetKeyState(int keyCode, bool down) override
        {
            if (InputManager* input = GetInputManagerPtr())
                input->SetKeyState(keyCode, down);
        }

        void UpdateInput() override
        {
            InputManager* input = GetInputManagerPtr();
            if (input == nullptr)
                return;
            input->InputEndFrame();
            InputReadMouseState();
            InputReadMousePosition();
            if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0)
            {
                SDL_PumpEvents();
                SDL_Event event;
                while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_JOYDEVICEREMOVED) > 0)
                    InputRouteJoystickEvent(event);
            }
            InputReadJoysticks();
        }

        bool ConfigureButton(int& keyCode) const override
        {
            const InputManager* input = GetInputManagerPtr();
            return input != nullptr && input->ConfigureButton(keyCode);
        }

        bool GetKeyDown(int keyCode) const override
        {
            const InputManager* input = GetInputManagerPtr();
            return input != nullptr && input->GetKeyDown(keyCode);
        }

        std::vector<std::vector<float>> GetJoystickAxes() const override
        {
            std::vector<std::vector<float>> table(InputManager::kJoystickRowCount,
                                                  std::vector<float>(InputManager::kJoystickAxisCount, 0.0F));
            if (const InputManager* input = GetInputManagerPtr())
                for (int row = 0; row < InputManager::kJoystickRowCount; ++row)
                    for (int axis = 0; axis < InputManager::kJoystickAxisCount; ++axis)
                        table[size_t(row)][size_t(axis)] = input->GetJoystickPosition(row, axis);
            return table;
        }
    };

    InputConfigurationLinux s_InputConfiguration;

    const EngineEventBinding kResolutionDialogEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetIInputConfiguration(&s_InputConfiguration); }},
    };
}

const EngineModule kResolutionDialogModule = {
    .name = "ResolutionDialog",
    .events = kResolutionDialogEvents,
};
