#include "PlatformDependent/Linux/Input/InputLinux.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "PlatformDependent/Linux/Input/InputJoysticks.h"
#include "PlatformDependent/Linux/Input/InputKeyMaps.h"
#include "PlatformDependent/Linux/Input/TextInputView.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
// Motion summed from mouse events since the last frame, y up.
Vector2f s_EventMouseDelta;

const float kMouseMotionScale = 0.25F;
const int kFirstModifierScancode = 224;
const int kLastModifierScancode = 231;

SDL_Window* PlayerWindow()
{
    ScreenManagerLinuxStandalone* screen = GetStandaloneScreenManagerPtr();
    return screen != nullptr ? screen->GetWindow() : nullptr;
}

// Whether the event belongs to the player window; with no window every event does.
bool IsPlayerWindowEvent(uint32_t windowID)
{
    SDL_Window* window = PlayerWindow();
    return window == nullptr || SDL_GetWindowID(window) == windowID;
}

float ScreenHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0F;
}

Vector2f MouseScale()
{
    ScreenManagerLinuxStandalone* screen = GetStandaloneScreenManagerPtr();
    return screen != nullptr ? screen->GetMouseScale() : Vector2f(1.0F, 1.0F);
}

// The input manager's mouse position in GUI coordinates.
Vector2f ManagerMousePositionForGUI()
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0F, 0.0F);
    return Vector2f(position.x, ScreenHeight() - position.y);
}

// SDL's buttons left, middle, right, X1, X2 (1 to 5) as the record's 0 primary, 1 secondary, 2 middle, 3, 4.
int MouseButtonFromSDL(int sdlButton)
{
    switch (sdlButton)
    {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return sdlButton - 1;
    }
}

bool IsModifierScancode(int scancode)
{
    return scancode >= kFirstModifierScancode && scancode <= kLastModifierScancode;
}

// The character a key types when SDL sends no text for it (control keys), as the window system's
// characters would carry it.
char16_t ControlCharacterOfKey(int32_t symbol)
{
    switch (symbol)
    {
        case SDLK_BACKSPACE:
        case SDLK_TAB:
        case SDLK_RETURN:
        case SDLK_ESCAPE:
        case SDLK_DELETE: return char16_t(symbol);
        case SDLK_KP_ENTER: return 3;
        default: return 0;
    }
}

void QueueGUIEvent(const InputEvent& event)
{
    if (IGUIManager* gui = GetIGUIManager())
        gui->QueueEvent(event);
}

void SetKeyStateIfManager(int key, bool down)
{
    if (key == 0)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, down);
}

bool IsTextCapture()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput() && input->GetEatKeyPressOnTextFieldFocus();
}

// The text SDL queued right after a key-down: the key's committed or marked text, taken off the queue.
TextInputView::PairedText TakePairedText(std::string& text)
{
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1)
        return TextInputView::kNoText;
    if (next.type != SDL_TEXTINPUT && next.type != SDL_TEXTEDITING)
        return TextInputView::kNoText;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, next.type, next.type);
    if (next.type == SDL_TEXTINPUT)
    {
        text = next.text.text;
        return TextInputView::kCommittedText;
    }
    text = next.edit.text;
    return TextInputView::kMarkedText;
}

bool RouteKeyEvent(const SDL_KeyboardEvent& key, const SDL_Event& sdlEvent)
{
    const int scancode = int(key.keysym.scancode);
    const bool down = key.type == SDL_KEYDOWN;
    const bool textCapture = IsTextCapture();

    // Modifier keys only change the key state, like the window system's flag changes.
    if (IsModifierScancode(scancode))
    {
        InputEvent ignored;
        ignored.Init();
        ignored.modifiers = ConvertSDLModifierFlags(key.keysym.mod);
        ignored.mousePosition = ManagerMousePositionForGUI();
        QueueGUIEvent(ignored);
        if (!textCapture)
            SetKeyStateIfManager(MapSDLScancodeToKey(scancode), down);
        return false;
    }

    std::string pairedText;
    TextInputView::PairedText paired = down ? TakePairedText(pairedText) : TextInputView::kNoText;
    std::u16string characters;
    if (paired == TextInputView::kCommittedText)
        characters = UTF8ToUTF16Units(pairedText);
    else if (paired == TextInputView::kNoText && down)
        if (char16_t control = ControlCharacterOfKey(key.keysym.sym))
            characters = std::u16string(1, control);

    InputEvent event;
    InitInputEventFromSDL(event, sdlEvent, characters);
    if (down)
        GetTextInputView().KeyDown(event, paired, pairedText);
    else
        GetTextInputView().KeyUp(event);
    if (!textCapture)
        SetKeyStateIfManager(MapSDLScancodeToKey(scancode), down);
    if (!down)
        return false;

    // The GUI key makes menu shortcuts, except select all, copy and paste in a text field.
    const InputManager* input = GetInputManagerPtr();
    if ((key.keysym.mod & KMOD_GUI) != 0)
    {
        const char16_t first = characters.empty() ? 0 : characters[0];
        if (input == nullptr || !input->GetTextFieldInput() || (first != 'a' && first != 'c' && first != 'v'))
            return false;
    }
    if (PlayerWindow() != nullptr && !IsPlayerWindowEvent(key.windowID))
        return true;
    if (InputManager* manager = GetInputManagerPtr())
        for (char16_t unit : characters)
            if (char c = InputUnicodeToChar(uint16_t(unit)))
                manager->GetInputString() += c;
    return true;
}
}

int ConvertSDLModifierFlags(int sdlModifiers)
{
    int modifiers = 0;
    if ((sdlModifiers & KMOD_SHIFT) != 0)
        modifiers |= InputEvent::kShift;
    if ((sdlModifiers & KMOD_CTRL) != 0)
        modifiers |= InputEvent::kControl;
    if ((sdlModifiers & KMOD_ALT) != 0)
        modifiers |= InputEvent::kAlt;
    if ((sdlModifiers & KMOD_GUI) != 0)
        modifiers |= InputEvent::kCommand;
    if ((sdlModifiers & KMOD_CAPS) != 0)
        modifiers |= InputEvent::kCapsLock;
    return modifiers;
}

void SanitizeKeyEvent(InputEvent& event)
{
    if ((event.modifiers & InputEvent::kControl) != 0)
        event.character = 0;
    const int key = event.keyCode;
    if (key >= 256 && key <= 272)
        event.modifiers &= ~InputEvent::kFunctionKey;
    if (key == 8 || key == 127 || (key >= 273 && key <= 276) || (key >= 278 && key <= 296))
    {
        event.modifiers |= InputEvent::kFunctionKey;
        event.character = 0;
        return;
    }
    if (event.character == 13)
        event.character = 10;
}

void ProcessSDLKeyInput(InputEvent& event, const std::u16string& characters, int scancode)
{
    if (!characters.empty())
        event.character = uint16_t(characters[0]);
    event.keyCode = uint16_t(MapSDLScancodeToKey(scancode));
    SanitizeKeyEvent(event);
}

void GetImmediateMousePosition(InputEvent& event)
{
    event.button = 0;
    event.pressure = 0.0F;
    event.delta = Vector2f(0.0F, 0.0F);
    event.clickCount = 0;
    delete[] event.commandName;
    event.commandName = nullptr;
    event.mousePosition = ManagerMousePositionForGUI();
}

void InitInputEventFromSDL(InputEvent& event, const SDL_Event& sdlEvent, const std::u16string& characters)
{
    event.Init();
    event.modifiers = ConvertSDLModifierFlags(SDL_GetModState());
    switch (sdlEvent.type)
    {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        {
            const Vector2f scale = MouseScale();
            const bool motion = sdlEvent.type == SDL_MOUSEMOTION;
            const float x = float(motion ? sdlEvent.motion.x : sdlEvent.button.x);
            const float y = float(motion ? sdlEvent.motion.y : sdlEvent.button.y);
            event.mousePosition = Vector2f(std::floor(x * scale.x + 0.5F), std::floor(y * scale.y + 0.5F));
            event.pressure = 1.0F;
            if (motion)
            {
                event.type = sdlEvent.motion.state != 0 ? InputEvent::kMouseDrag : InputEvent::kMouseMove;
                event.delta = Vector2f(float(sdlEvent.motion.xrel), float(sdlEvent.motion.yrel));
                event.button = 0;
            }
            else
            {
                const bool down = sdlEvent.type == SDL_MOUSEBUTTONDOWN;
                event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
                event.button = MouseButtonFromSDL(sdlEvent.button.button);
                event.clickCount = down ? sdlEvent.button.clicks : 1;
                // A press above the view (on the title bar) is not the view's.
                if (down && event.mousePosition.y < 0.0F)
                    event.type = InputEvent::kIgnore;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            const SDL_Keysym& keysym = sdlEvent.key.keysym;
            event.type = sdlEvent.type == SDL_KEYDOWN ? InputEvent::kKeyDown : InputEvent::kKeyUp;
            event.mousePosition = ManagerMousePositionForGUI();
            event.modifiers = ConvertSDLModifierFlags(keysym.mod);
            // Keys that type no character are function keys until the clean-up says otherwise.
            if ((keysym.sym & SDLK_SCANCODE_MASK) != 0)
                event.modifiers |= InputEvent::kFunctionKey;
            ProcessSDLKeyInput(event, characters, int(keysym.scancode));
            if (event.type == InputEvent::kKeyUp)
                event.character = 0;
            break;
        }
        case SDL_MOUSEWHEEL:
        {
            event.type = InputEvent::kScrollWheel;
            event.mousePosition = ManagerMousePositionForGUI();
            const float flip = sdlEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0F : 1.0F;
            // SDL's x grows to the right and y away from the user; the window system's deltas grow to
            // the left and away from the user, and the record holds them negated.
            const float deltaX = -sdlEvent.wheel.preciseX * flip;
            const float deltaY = sdlEvent.wheel.preciseY * flip;
            event.delta = Vector2f(-deltaX, -deltaY);
            if (std::fabs(deltaX) < 1e-6F && std::fabs(deltaY) < 1e-6F)
                event.type = InputEvent::kIgnore;
            break;
        }
        default:
            event.mousePosition = ManagerMousePositionForGUI();
            break;
    }
}

bool InputRouteSDLEvent(const SDL_Event& event)
{
    if (InputRouteJoystickEvent(event))
        return false;
    switch (event.type)
    {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            if (event.type == SDL_MOUSEBUTTONDOWN)
                ResetUnicodeInput();
            InputEvent record;
            InitInputEventFromSDL(record, event, std::u16string());
            QueueGUIEvent(record);
            if (IsPlayerWindowEvent(event.button.windowID))
            {
                const int button = MouseButtonFromSDL(event.button.button);
                if (button >= 0 && button < kMouseButtonKeyCount)
                    SetKeyStateIfManager(kFirstMouseButtonKey + button, event.type == SDL_MOUSEBUTTONDOWN);
            }
            return false;
        }
        case SDL_MOUSEMOTION:
        {
            InputEvent record;
            InitInputEventFromSDL(record, event, std::u16string());
            QueueGUIEvent(record);
            InputProcessMouseMove(float(event.motion.xrel), float(event.motion.yrel));
            return false;
        }
        case SDL_MOUSEWHEEL:
        {
            InputEvent record;
            InitInputEventFromSDL(record, event, std::u16string());
            QueueGUIEvent(record);
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0F : 1.0F;
            if (InputManager* input = GetInputManagerPtr())
            {
                Vector3f delta = input->GetMouseDelta();
                delta.z += event.wheel.preciseY * flip;
                input->SetMouseDelta(delta);
            }
            return false;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return RouteKeyEvent(event.key, event);
        // Text that no key-down took: the input method committed or marked it on its own.
        case SDL_TEXTINPUT:
            GetTextInputView().InsertText(UTF8ToUTF16Units(event.text.text));
            return false;
        case SDL_TEXTEDITING:
            GetTextInputView().SetMarkedText(event.edit.text);
            return false;
        default:
            return false;
    }
}

void InputProcessMouseMove(float dx, float dy)
{
    s_EventMouseDelta.x += kMouseMotionScale * dx;
    s_EventMouseDelta.y += -kMouseMotionScale * dy;
}

void InputReadMouseState()
{
    InputManager* input = GetInputManagerPtr();
    int dx = 0, dy = 0;
    if (s_EventMouseDelta.x != 0.0F || s_EventMouseDelta.y != 0.0F)
    {
        if (input != nullptr)
            input->SetMouseDelta(Vector3f(s_EventMouseDelta.x, s_EventMouseDelta.y, input->GetMouseDelta().z));
        s_EventMouseDelta = Vector2f(0.0F, 0.0F);
    }
    else
    {
        SDL_GetRelativeMouseState(&dx, &dy);
        if (input != nullptr)
            input->SetMouseDelta(Vector3f(kMouseMotionScale * float(dx), -kMouseMotionScale * float(dy), input->GetMouseDelta().z));
    }
    // Motion already accounted for is not counted again.
    SDL_GetRelativeMouseState(&dx, &dy);
}

Vector2f GetGlobalMousePos()
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return Vector2f(float(x), float(y));
}

Vector2f LinuxGlobalPointToMousePos(const Vector2f& global)
{
    ScreenManagerLinuxStandalone* screen = GetStandaloneScreenManagerPtr();
    if (screen == nullptr)
        return global;
    if (screen->IsFullScreen())
    {
        SDL_Rect bounds = {0, 0, 0, 0};
        SDL_Window* window = screen->GetWindow();
        const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
        SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds);
        const Vector2f scale = screen->GetMouseScale();
        return Vector2f((global.x - float(bounds.x)) * scale.x, (global.y - float(bounds.y)) * scale.y);
    }
    const Vector2f origin = screen->GetMouseOrigin();
    return Vector2f(global.x - origin.x, global.y - origin.y);
}

void InputReadMousePosition()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f local = LinuxGlobalPointToMousePos(GetGlobalMousePos());
    input->SetMousePosition(Vector2f(local.x, ScreenHeight() - local.y));
}

// SDL cannot tell which keyboard input source is selected: the text input view sets the IME-selected
// flag once an input method shows marked text.
void InputGetKeyboardIMEMode()
{
    GetTextInputView().UpdateCandidateWindowRect();
}

void ResetUnicodeInput()
{
}

void ClearInputEvents()
{
    ClearJoystickEvents();
}

void InputInit()
{
    BuildInputKeyMaps();
    s_EventMouseDelta = Vector2f(0.0F, 0.0F);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RegisterDidSwitchResolutions(&ResetInput);
    InputInitJoysticks();
}

void ResetInput()
{
    s_EventMouseDelta = Vector2f(0.0F, 0.0F);
    ClearInputEvents();
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}

void ResetInputAfterPause()
{
    ResetInput();
}

void InputShutdown()
{
    InputShutdownJoysticks();
    GetTextInputView().Reset();
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RegisterDidSwitchResolutions(nullptr);
}
