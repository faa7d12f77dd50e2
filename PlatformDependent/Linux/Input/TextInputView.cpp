#include "PlatformDependent/Linux/Input/TextInputView.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
const int kBackspaceKey = 8;
const int kEscapeKey = 27;
const float kCandidateWindowOffset = 15.0F;
}

std::u16string UTF8ToUTF16Units(const std::string& utf8)
{
    if (utf8.empty())
        return std::u16string();
    std::vector<UTF16> units(utf8.size() + 1);
    int count = 0;
    if (!ConvertUTF8toUTF16(utf8.data(), int(utf8.size()), units.data(), count))
        return std::u16string();
    return std::u16string(units.begin(), units.begin() + count);
}

TextInputView& GetTextInputView()
{
    static TextInputView s_View;
    return s_View;
}

bool TextInputView::SendInputEvent(const InputEvent& event)
{
    if (IGUIManager* gui = GetIGUIManager())
        gui->QueueEvent(event);
    return true;
}

bool TextInputView::HandleInputEventLikeWindows(InputEvent& event)
{
    bool taken = false;
    if (event.type == InputEvent::kKeyDown && event.character != 0 && event.keyCode != 0)
    {
        InputEvent keyOnly = event;
        keyOnly.character = 0;
        taken = SendInputEvent(keyOnly);
        event.keyCode = 0;
    }
    else if (event.keyCode != 0)
        event.character = 0;
    return SendInputEvent(event) || taken;
}

void TextInputView::InsertText(const std::u16string& units)
{
    InputEvent event;
    event.Init();
    event.type = InputEvent::kKeyDown;
    event.keyCode = uint16_t(m_KeyCode);
    event.character = 0;
    bool taken = SendInputEvent(event);
    event.keyCode = 0;
    for (char16_t unit : units)
    {
        m_DidGenerateKeyEvent = true;
        event.character = uint16_t(unit);
        taken = SendInputEvent(event) || taken;
    }
    m_PassEventDown = !taken;
    UnmarkText();
}

void TextInputView::SetMarkedText(const std::string& utf8)
{
    m_KeyEventHandledByInputManager = true;
    if (InputManager* input = GetInputManagerPtr())
    {
        input->SetCompositionString(utf8);
        if (!utf8.empty())
            input->SetIMEIsSelected(true);
    }
    m_MarkedText = utf8;
}

void TextInputView::UnmarkText()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionString(std::string());
    m_MarkedText.clear();
}

bool TextInputView::HasMarkedText() const
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && !input->GetCompositionString().empty();
}

void TextInputView::AbandonMarkedText()
{
    if (HasMarkedText())
        InsertText(UTF8ToUTF16Units(GetInputManagerPtr()->GetCompositionString()));
    UnmarkText();
}

void TextInputView::BecomeFirstResponder()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
}

void TextInputView::ResignFirstResponder()
{
    AbandonMarkedText();
}

void TextInputView::KeyDown(const InputEvent& keyEvent, PairedText paired, const std::string& text)
{
    InputEvent event = keyEvent;
    m_KeyCode = event.keyCode;
    m_KeyEventHandledByInputManager = false;
    m_DidGenerateKeyEvent = false;
    m_PassEventDown = false;

    const InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetEnableIMEComposition())
    {
        // The text SDL queued with the key is the input method's answer; a key without any is a command
        // the input method passed on.
        m_KeyEventNotHandledByInputManager = false;
        if (paired == kCommittedText)
            InsertText(UTF8ToUTF16Units(text));
        else if (paired == kMarkedText)
            SetMarkedText(text);
        else
            m_KeyEventNotHandledByInputManager = true;
    }
    else
        m_KeyEventNotHandledByInputManager = true;

    if (!m_KeyEventNotHandledByInputManager)
    {
        const bool wasBackspace = event.keyCode == kBackspaceKey;
        if (wasBackspace && m_KeyEventHandledByInputManager)
            event.keyCode = 0;
        event.character = 0;
        if (m_DidGenerateKeyEvent || ((event.modifiers & InputEvent::kFunctionKey) != 0 && !wasBackspace))
            return;
    }
    if (event.keyCode == kBackspaceKey || event.keyCode == kEscapeKey)
        AbandonMarkedText();
    m_PassEventDown = !HandleInputEventLikeWindows(event);
}

void TextInputView::KeyUp(const InputEvent& keyEvent)
{
    InputEvent event = keyEvent;
    m_PassEventDown = !HandleInputEventLikeWindows(event);
}

void TextInputView::UpdateCandidateWindowRect()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f cursor = input->GetTextFieldCursorPos();
    if (m_HasCandidateRect && cursor.x == m_CandidateRect.x && cursor.y == m_CandidateRect.y)
        return;
    m_HasCandidateRect = true;
    m_CandidateRect = cursor;
    // GUI coordinates are the window's, top left and y down, in player pixels.
    SDL_Rect rect;
    rect.x = int(std::floor(cursor.x));
    rect.y = int(std::floor(cursor.y + kCandidateWindowOffset));
    rect.w = 0;
    rect.h = 0;
    SDL_SetTextInputRect(&rect);
}

void TextInputView::Reset()
{
    *this = TextInputView();
}
