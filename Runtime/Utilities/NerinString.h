#pragma once
// The engine string: a standard byte string whose storage comes from the memory manager under label
// String. Interchangeable with std::string through c_str() / data() and size().

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Runtime/Allocator/STLAllocator.h"

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStringId, 16>> NerinStr;

// Hash of the characters, equal to std::hash of the same std::string_view.
struct NerinStrHash
{
    size_t operator()(const NerinStr& s) const noexcept { return std::hash<std::string_view>()(std::string_view(s.data(), s.size())); }
};
