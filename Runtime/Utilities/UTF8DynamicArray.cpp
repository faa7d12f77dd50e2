#include "Runtime/Utilities/UTF8DynamicArray.h"

#include "Runtime/Utilities/UTF8.h"

bool ConvertUTF16toUTF8(const dynamic_array<uint16_t>& units, std::string& out)
{
    out.resize(units.size() * 4);
    int length = 0;
    bool ok = ConvertUTF16toUTF8(units.data(), int(units.size()), out.data(), length);
    out.resize(ok ? size_t(length) : 0);
    return ok;
}

bool ConvertUTF8toUTF16(const std::string& bytes, dynamic_array<uint16_t>& out)
{
    out.reserve(bytes.size());
    out.resize_uninitialized(bytes.size());
    int length = 0;
    bool ok = ConvertUTF8toUTF16(bytes.data(), int(bytes.size()), out.data(), length);
    out.resize_uninitialized(ok ? size_t(length) : 0);
    return ok;
}
