#pragma once
// Turns a binding file's generated entry list into its tables and its registrar. GenerateBindingTable.py
// makes "<File>.bindings.h" from the file's manifest "<File>.bindings"; it defines
// NERIN_BINDING_ENTRIES_<File>(X) as one X(name, function, isRaw, isAnyThread) per entry, in manifest
// order; a member that is not any-thread is registered through its main-thread wrapper
// (BindingThreadCheck.h). The binding file's .cpp includes it and ends, after its binding functions, with
//
//     NERIN_BINDING_FILE(NerinEngineTime)
//
// A manifest entry without a function of the generated name fails to compile, so the native side cannot
// drift from the manifest.

#include "Runtime/ExportGenerated/BindingThreadCheck.h"
#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"

#define NERIN_BINDING_AS_NAME(name, function, isRaw, isAnyThread) name,
#define NERIN_BINDING_AS_FUNCTION(name, function, isRaw, isAnyThread) BindingEntryPoint<name, &function, isRaw, isAnyThread>(),
#define NERIN_BINDING_AS_RAW(name, function, isRaw, isAnyThread) isRaw,

#define NERIN_BINDING_FILE(File)                                                                                \
    static const char* const s_##File##_IcallNames[] = {                                                      \
        NERIN_BINDING_ENTRIES_##File(NERIN_BINDING_AS_NAME)                                                   \
    };                                                                                                        \
    static const void* const s_##File##_IcallFuncs[] = {                                                      \
        NERIN_BINDING_ENTRIES_##File(NERIN_BINDING_AS_FUNCTION)                                               \
    };                                                                                                        \
    static const bool s_##File##_IcallRaw[] = {                                                               \
        NERIN_BINDING_ENTRIES_##File(NERIN_BINDING_AS_RAW)                                                    \
    };                                                                                                        \
    static_assert(sizeof(s_##File##_IcallNames) / sizeof(s_##File##_IcallNames[0]) ==                         \
                  sizeof(s_##File##_IcallFuncs) / sizeof(s_##File##_IcallFuncs[0]));                          \
    void Export##File()                                                                                       \
    {                                                                                                         \
        RegisterBindingTable({ #File, s_##File##_IcallNames, s_##File##_IcallFuncs, s_##File##_IcallRaw,      \
                               int(sizeof(s_##File##_IcallNames) / sizeof(s_##File##_IcallNames[0])) });      \
    }
