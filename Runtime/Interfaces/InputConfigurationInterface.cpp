#include "Runtime/Interfaces/IInputConfiguration.h"

namespace
{
IInputConfiguration* s_InputConfiguration = nullptr;
}

IInputConfiguration* GetIInputConfiguration() { return s_InputConfiguration; }
void SetIInputConfiguration(IInputConfiguration* input) { s_InputConfiguration = input; }
