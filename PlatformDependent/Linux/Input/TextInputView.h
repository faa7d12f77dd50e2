#pragma once
// The text input view: typed text, also text composed through an input method, reaches the GUI as key
// events. It receives every key-down and key-up of the player; a key-down arrives with the text SDL
// queued right after it (the committed text of a TEXTINPUT event, or the marked text of a TEXTEDITING
// event), which stands for the input method's answer. While composition is enabled, committed text goes
// out as one key-down with the committing key's code followed by one key-down per UTF-16 unit; marked
// text is kept in the input manager's composition string and keys consumed while composing go out as key
// code only (backspace as an empty key-down). A typed key otherwise goes out as two events: key code
// first, character second. Events are queued with the GUI manager. Main thread.

#include <string>

#include "Runtime/Math/Vector2.h"

class InputEvent;

class TextInputView
{
public:
    enum PairedText
    {
        kNoText,
        kCommittedText,
        kMarkedText
    };

    // `event` is the key-down's record (key code, character, modifiers); `text` the UTF-8 text paired
    // with it.
    void KeyDown(const InputEvent& event, PairedText paired, const std::string& text);
    void KeyUp(const InputEvent& event);
    // Committed text without a key-down of its own.
    void InsertText(const std::u16string& units);
    void SetMarkedText(const std::string& utf8);
    void UnmarkText();
    // Commits held marked text as typed text.
    void AbandonMarkedText();
    bool HasMarkedText() const;
    void BecomeFirstResponder();
    void ResignFirstResponder();
    // The candidate window's rectangle: 15 points below the composition cursor that scripts set, in
    // window coordinates (SDL_SetTextInputRect); only when it moved.
    void UpdateCandidateWindowRect();

    bool HandleInputEventLikeWindows(InputEvent& event);
    bool SendInputEvent(const InputEvent& event);
    void Reset();

private:
    bool m_KeyEventNotHandledByInputManager = false;
    bool m_DidGenerateKeyEvent = false;
    bool m_PassEventDown = false;
    bool m_KeyEventHandledByInputManager = false;
    int m_KeyCode = 0;
    std::string m_MarkedText;
    bool m_HasCandidateRect = false;
    Vector2f m_CandidateRect;
};

TextInputView& GetTextInputView();
std::u16string UTF8ToUTF16Units(const std::string& utf8);
