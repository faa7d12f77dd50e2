#pragma once
// Interned shader property names. Interning turns a name into one 32-bit ID once; afterwards sheets and
// parameter tables compare IDs. Ordinary names get 0, 1, 2, ... in order of first interning; the
// device's built-in vector, matrix and texture names get their table index tagged in the top two bits
// (01, 10, 11), so a lookup recognises them without searching. -1 means "no name".
// Main thread only; the table is created on first use (also from static initialisers) and lives until
// CleanupFastPropertyNames.

#include <cstdint>

namespace Tintcraft
{
enum
{
    kFastPropertyNameNone = -1,
    kFastPropertyTagMask = (int)0xC0000000u,
    kFastPropertyIndexMask = 0x3FFFFFFF,
    kFastPropertyVectorTag = 0x40000000,
    kFastPropertyMatrixTag = (int)0x80000000u,
    kFastPropertyTexEnvTag = (int)0xC0000000u
};

struct FastPropertyName
{
    int index = kFastPropertyNameNone;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the NUL-terminated name and stores its ID.
    void Init(const char* name);
    // Text of the name; valid while the table lives. "<noninit>" for -1 or an ID never handed out.
    const char* GetName() const;

    bool IsValid() const { return index != kFastPropertyNameNone; }
    bool IsBuiltin() const { return index != kFastPropertyNameNone && (index & kFastPropertyTagMask) != 0; }
    bool IsBuiltinVector() const { return IsValid() && (index & kFastPropertyTagMask) == kFastPropertyVectorTag; }
    bool IsBuiltinMatrix() const { return IsValid() && (index & kFastPropertyTagMask) == kFastPropertyMatrixTag; }
    bool IsBuiltinTexEnv() const { return IsValid() && (index & kFastPropertyTagMask) == kFastPropertyTexEnvTag; }
    int BuiltinIndex() const { return index & kFastPropertyIndexMask; }

    friend bool operator==(FastPropertyName a, FastPropertyName b) { return a.index == b.index; }
    friend bool operator!=(FastPropertyName a, FastPropertyName b) { return a.index != b.index; }
    friend bool operator<(FastPropertyName a, FastPropertyName b) { return a.index < b.index; }
};

// Byte-wise ordering of NUL-terminated texts, the order of the name table.
struct CStringCompare
{
    bool operator()(const char* a, const char* b) const;
};

// The next ordinary ID to hand out.
extern int gFastPropertyFreeIndex;

// Frees the name table, its name copies and the device's built-in name lookups.
void CleanupFastPropertyNames();
}  // namespace Tintcraft
