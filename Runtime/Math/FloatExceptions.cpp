#include "Runtime/Math/FloatExceptions.h"

void InitFloatExceptions()
{
}
