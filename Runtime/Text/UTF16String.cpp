#include "Runtime/Text/UTF16String.h"

#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace
{
const int kUTF16Alignment = 16;
}

UTF16* AllocateUTF16Memory(int byteCount)
{
    if (byteCount <= 0)
        return nullptr;
    return static_cast<UTF16*>(NERIN_MALLOC_ALIGNED(kMemUTF16String, size_t(byteCount), kUTF16Alignment));
}

void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String* target, UTF16* buffer, int length)
{
    if (target != nullptr)
        target->TakeOverPreAllocatedUTF16Bytes(buffer, length);
}

UTF16String::UTF16String(const char* utf8)
{
    InitFromCharPointer(utf8);
}

UTF16String::UTF16String(ScriptingStringPtr managed)
{
    BorrowString(managed);
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyString(other);
}

UTF16String::UTF16String(UTF16String&& other) noexcept : text(other.text), length(other.length), owns(other.owns)
{
    other.text = nullptr;
    other.length = 0;
    other.owns = false;
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyString(other);
    return *this;
}

UTF16String& UTF16String::operator=(UTF16String&& other) noexcept
{
    if (this != &other)
    {
        Release();
        text = other.text;
        length = other.length;
        owns = other.owns;
        other.text = nullptr;
        other.length = 0;
        other.owns = false;
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    if (owns)
        NERIN_FREE(kMemUTF16String, text);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::InitFromCharPointer(const char* utf8)
{
    Release();
    const size_t byteCount = utf8 != nullptr ? std::strlen(utf8) : 0;
    // A UTF-8 byte never yields more than one code unit; texts beyond 2 GB are not text.
    if (byteCount == 0 || byteCount > size_t(INT32_MAX / 2))
        return;
    UTF16* buffer = AllocateUTF16Memory(int(byteCount * sizeof(UTF16)));
    if (buffer == nullptr)
        return;
    int units = 0;
    if (!ConvertUTF8toUTF16(utf8, int(byteCount), buffer, units) || units == 0)
    {
        NERIN_FREE(kMemUTF16String, buffer);
        return;
    }
    text = buffer;
    length = units;
    owns = true;
}

void UTF8ToUTF16String(const char* utf8, UTF16String& target)
{
    target.InitFromCharPointer(utf8);
}

void UTF16String::BorrowString(ScriptingStringPtr managed)
{
    Release();
    if (managed == nullptr)
        return;
    const int units = mono_string_length(managed);
    if (units <= 0)
        return;
    text = reinterpret_cast<UTF16*>(mono_string_chars(managed));
    length = units;
}

void UTF16String::CopyString(const UTF16String& other)
{
    if (&other == this)
    {
        // A borrow copied onto itself becomes owned.
        if (!owns && length > 0)
        {
            UTF16String copy(*this);
            *this = std::move(copy);
        }
        return;
    }
    Release();
    if (other.length <= 0 || other.text == nullptr)
        return;
    UTF16* buffer = AllocateUTF16Memory(int(size_t(other.length) * sizeof(UTF16)));
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, other.text, size_t(other.length) * sizeof(UTF16));
    text = buffer;
    length = other.length;
    owns = true;
}

void UTF16String::TakeOverPreAllocatedUTF16Bytes(UTF16* buffer, int newLength)
{
    Release();
    if (buffer == nullptr)
        return;
    text = buffer;
    length = newLength > 0 ? newLength : 0;
    owns = true;
}

bool UTF16String::Equals(const UTF16String& other) const
{
    return length == other.length && (length == 0 || std::memcmp(text, other.text, size_t(length) * sizeof(UTF16)) == 0);
}

ScriptingStringPtr UTF16String::GetScriptingString() const
{
    if (length == 0)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    return mono_string_new_utf16(domain, reinterpret_cast<const mono_unichar2*>(text), length);
}
