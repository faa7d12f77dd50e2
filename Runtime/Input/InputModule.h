#pragma once
// The input library's module record: the InputManager class, the player loop's input steps (process
// input, end the input frame, reset the axes when a text field took the keyboard) and the IInputManager
// service, which answers from the manager in slot 1 (and, while there is none, keeps the quit flag
// itself).

struct EngineModule;
extern const EngineModule kInputModule;
