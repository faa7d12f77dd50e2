#pragma once
// What the object model asks of the input manager: the current mouse position in pixels. While none is
// installed the position is (0, 0).

class IInputManager
{
public:
    virtual ~IInputManager() {}
    virtual void GetMousePosition(float& x, float& y) const = 0;
};

IInputManager* GetIInputManager();
void SetIInputManager(IInputManager* input);
