#include "PlatformDependent/Linux/GLContext/NerinGL.h"

#define NERINGL_DEFINE_ENTRY(type, name) type NERINGL_##name = nullptr;
NERINGL_ENTRY_POINTS(NERINGL_DEFINE_ENTRY)
#undef NERINGL_DEFINE_ENTRY

namespace
{
struct EntryPoint
{
    const char* name;
    void** address;
};

#define NERINGL_TABLE_ENTRY(type, name) {#name, reinterpret_cast<void**>(&NERINGL_##name)},
const EntryPoint kEntryPoints[] = {NERINGL_ENTRY_POINTS(NERINGL_TABLE_ENTRY)};
#undef NERINGL_TABLE_ENTRY

const int kEntryPointCount = int(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]));
static_assert(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]) == 92, "the device loads 92 entry points");
}

void InitGLExtensions(GLProcAddressLookup lookup)
{
    for (const EntryPoint& e : kEntryPoints)
        *e.address = lookup != nullptr ? lookup(e.name) : nullptr;
}

void CleanupGLExtensions()
{
    for (const EntryPoint& e : kEntryPoints)
        *e.address = nullptr;
}

int GetGLEntryPointCount()
{
    return kEntryPointCount;
}

const char* GetGLEntryPointName(int index)
{
    return index >= 0 && index < kEntryPointCount ? kEntryPoints[index].name : nullptr;
}

void* GetGLEntryPointAddress(int index)
{
    return index >= 0 && index < kEntryPointCount ? *kEntryPoints[index].address : nullptr;
}
