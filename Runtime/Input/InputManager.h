#pragma once
// InputManager: the global game manager (class 13, manager-context slot 1, stored in "mainData") that
// holds the game's virtual axes and the whole per-frame input state of the player. The platform layer
// writes raw state into it (key transitions, mouse movement and position, joystick axes, typed text and
// the input method's state); scripts read it by key code, key name, axis name or button name. The
// player loop calls ProcessInput once per frame while the world plays and InputEndFrame at the end of
// every frame. Names compare byte for byte. A key counts as down while held and also in the frame it
// went down, so a press released within one frame is still seen for that frame. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

// One bit per key code 0 to 569, in 64-bit words (bit k is bit k mod 64 of word k div 64).
class KeyBitSet
{
public:
    enum { kWordCount = (kKeyCodeCount + 63) / 64 };
    bool Test(int key) const { return key >= 0 && key < kKeyCodeCount && (m_Words[key >> 6] >> (key & 63) & 1) != 0; }
    void Set(int key, bool on)
    {
        if (key < 0 || key >= kKeyCodeCount)
            return;
        const uint64_t bit = uint64_t(1) << (key & 63);
        m_Words[key >> 6] = on ? m_Words[key >> 6] | bit : m_Words[key >> 6] & ~bit;
    }
    void Clear() { m_Words.fill(0); }
    bool Any() const
    {
        for (uint64_t word : m_Words)
            if (word != 0)
                return true;
        return false;
    }
    uint64_t GetWord(int index) const { return m_Words[index]; }

private:
    std::array<uint64_t, kWordCount> m_Words{};
};

class InputManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(InputManager)
public:
    enum
    {
        kJoystickRowCount = 12,
        kJoystickAxisCount = 20
    };
    enum IMECompositionMode
    {
        kIMEAuto = 0,
        kIMEOn = 1,
        kIMEOff = 2
    };
    typedef std::vector<InputAxis> Axes;

    InputManager(MemLabelId label, ObjectCreationMode mode);
    ~InputManager() override;

    // Builds and frees the key-name maps.
    static void InitializeClass();
    static void CleanupClass();

    // The 15 default axes appended to the list.
    void MakeDefault();
    // Empties the axes and the composition string and appends the defaults again.
    void Reset() override;
    // After loading: ResetInputAxes.
    void CheckConsistency() override;

    // A key transition; a repeated report of the same state sets no second pressed or released bit.
    void SetKeyState(int key, bool down);
    // Held or pressed this frame / pressed this frame / released this frame.
    bool GetKey(int key) const { return m_CurrentKeyState.Test(key) || m_ThisFrameKeyDown.Test(key); }
    bool GetKeyDown(int key) const { return m_ThisFrameKeyDown.Test(key); }
    bool GetKeyUp(int key) const { return m_ThisFrameKeyUp.Test(key); }

    // The value of largest magnitude over the axes of that name (the first on ties); 0 when none.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    // Any of the four keys of any axis of that name is down.
    bool GetButton(const std::string& name) const;
    // Any of the four keys of a key axis of that name went down (up) this frame.
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    bool HasAxisOrButton(const std::string& name) const;
    bool GetAnyKey() const;
    bool GetAnyKeyThisFrame() const;
    // The first key code that went down this frame, skipping the any-joystick buttons 330 to 349; false
    // when none.
    bool ConfigureButton(int& key) const;

    // Row 0 is all joysticks (written by ProcessInput), rows 1 to 11 one joystick each; out of range
    // stores nothing and reads 0.
    void SetJoystickPosition(int row, int axisIndex, float value);
    float GetJoystickPosition(int row, int axisIndex) const;

    void ProcessInput();
    void InputEndFrame();
    void ResetInputAxes();

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }
    // Mode 0: while a text field takes text; 1: always; otherwise never.
    bool GetEnableIMEComposition() const;
    // The eat-key-press flag, or a modal GUI window showing.
    bool GetEatKeyPressOnTextFieldFocus() const;
    void SetEatKeyPressOnTextFieldFocus(bool value) { m_EatKeyPressOnTextFieldFocus = value; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool value) { m_IMEIsSelected = value; }
    bool GetQuitRequested() const { return m_ShouldQuit; }
    void SetQuitRequested(bool value) { m_ShouldQuit = value; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool value) { m_SimulateMouseWithTouches = value; }

    // x, y and wheel, summed by the platform layer during the frame.
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    // In the player window, origin bottom left, y up.
    const Vector2f& GetMousePosition() const { return m_MousePos; }
    void SetMousePosition(const Vector2f& position) { m_MousePos = position; }

    // Characters typed this frame, one 8-bit code each (InputUnicodeToChar).
    const std::string& GetInputString() const { return m_InputString; }
    std::string& GetInputString() { return m_InputString; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetTextFieldCursorPos() const { return m_TextFieldCursorPos; }
    void SetTextFieldCursorPos(const Vector2f& position) { m_TextFieldCursorPos = position; }

    Axes& GetAxes() { return m_Axes; }
    const Axes& GetAxes() const { return m_Axes; }

private:
    bool IsKeyAxisKeyIn(const InputAxis& axis, const KeyBitSet& keys) const;

    Axes m_Axes;
    KeyBitSet m_CurrentKeyState;
    KeyBitSet m_ThisFrameKeyDown;
    KeyBitSet m_ThisFrameKeyUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePos;
    std::vector<std::vector<float>> m_JoystickPos;
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_TextFieldCursorPos;
    bool m_TextFieldInput = false;
    bool m_EatKeyPressOnTextFieldFocus = true;
    int m_IMECompositionMode = kIMEAuto;
    bool m_IMEIsSelected = false;
    bool m_ShouldQuit = false;
    bool m_SimulateMouseWithTouches = true;
};

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", TransferMetaFlags(2048));
}

// The manager in context slot 1; the Ptr form is null while the slot is empty.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
void RegisterClass_InputManager();

// A typed UTF-16 unit as it goes into the input string: 0 (dropped) from 256 up, 10 for 3 and 13, 8 for 8
// and 127, the unit itself otherwise.
char InputUnicodeToChar(uint16_t unit);
