#include "Runtime/ExportGenerated/ICallString.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

std::string ICallString::AsUTF8() const
{
    return MonoStringToCpp(str);
}

int ICallString::Length() const
{
    return str != nullptr ? mono_string_length(str) : 0;
}
