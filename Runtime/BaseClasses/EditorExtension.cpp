#include "Runtime/BaseClasses/EditorExtension.h"

NERIN_IMPLEMENT_CLASS(EditorExtension, nullptr, nullptr, nullptr)
