#pragma once
// UTF16String: the text type of the GUI and the text layout, a run of UTF-16 code units with its length
// (no terminating 0 is counted or required). A string either owns its buffer (16-byte aligned, memory
// label UTF16String, freed with the string) or borrows the characters of a managed string without
// copying them.
//
// Borrowing is cheap and unsafe to keep: the script runtime's collector moves young objects, so a borrow
// is valid only while the managed caller's frame holds the string (the duration of one internal call).
// Whoever keeps text beyond that makes an owned copy (CopyString), as the layout cache does. Copying a
// borrow always yields an owned string.
//
// Cheap: construction from a managed string, moves. Allocating: the UTF-8 forms and copies. Main thread
// for the managed forms (they touch the script runtime); any thread otherwise.

#include <cstdint>
#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

typedef uint16_t UTF16;

class UTF16String
{
public:
    UTF16String() = default;
    // Converts UTF-8 (zero-terminated); input that is not valid UTF-8 gives the empty string.
    explicit UTF16String(const char* utf8);
    // Borrows the managed string's characters; null or empty gives the empty string.
    explicit UTF16String(ScriptingStringPtr managed);
    // An owned copy of the other's code units.
    UTF16String(const UTF16String& other);
    UTF16String(UTF16String&& other) noexcept;
    UTF16String& operator=(const UTF16String& other);
    UTF16String& operator=(UTF16String&& other) noexcept;
    ~UTF16String();

    void InitFromCharPointer(const char* utf8);
    // Releases an owned buffer, then borrows.
    void BorrowString(ScriptingStringPtr managed);
    // Releases an owned buffer, then makes an owned copy.
    void CopyString(const UTF16String& other);
    // Releases an owned buffer, then adopts `buffer` (allocated with AllocateUTF16Memory) as owned.
    void TakeOverPreAllocatedUTF16Bytes(UTF16* buffer, int length);

    // A new managed string with these code units; null for the empty string. Main thread.
    ScriptingStringPtr GetScriptingString() const;

    bool IsEmpty() const { return length == 0; }
    bool Equals(const UTF16String& other) const;

    UTF16* text = nullptr;
    int length = 0;
    bool owns = false;

private:
    void Release();
};

// Converts into an existing string, releasing its owned buffer first.
void UTF8ToUTF16String(const char* utf8, UTF16String& target);

// Entry points for callers outside the engine's classes.
extern "C" {
void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String* target, UTF16* buffer, int length);
// A buffer of `byteCount` bytes under the UTF16String label, 16-byte aligned; null for 0.
UTF16* AllocateUTF16Memory(int byteCount);
}
