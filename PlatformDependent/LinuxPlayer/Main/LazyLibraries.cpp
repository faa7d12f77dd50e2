// The resolver behind the stubs of LazyLibraries.h, and the stubs of the player's lazily bound
// libraries.

#include "PlatformDependent/LinuxPlayer/Main/LazyLibraries.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C"
{
    // A stub's slot, as the stub macro lays it out.
    struct NerinLazySlot
    {
        void* target;
        const char* name;
        NerinLazyLibrary* library;
    };

    __attribute__((visibility("hidden"))) NerinLazyLibrary NerinLazyLibrarySDL = {"libSDL2-2.0.so.0", nullptr};
    __attribute__((visibility("hidden"))) NerinLazyLibrary NerinLazyLibraryGTK = {"libgtk-3.so.0", nullptr};
    __attribute__((visibility("hidden"))) NerinLazyLibrary NerinLazyLibraryTheora = {"libtheoradec.so.1", nullptr};
    __attribute__((visibility("hidden"))) NerinLazyLibrary NerinLazyLibraryCurl = {"libcurl.so.4", nullptr};
    __attribute__((visibility("hidden"))) NerinLazyLibrary NerinLazyLibraryCrypto = {"libcrypto.so.3", nullptr};
    __attribute__((visibility("hidden"))) NerinLazyLibrary NerinLazyLibraryOpenMPT = {"libopenmpt.so.0", nullptr};

    __attribute__((visibility("hidden"), used)) void* NerinResolveLazySymbol(NerinLazySlot* slot);
}

namespace
{
    pthread_mutex_t s_ResolveMutex = PTHREAD_MUTEX_INITIALIZER;

    [[noreturn]] void FailLazyLibrary(const char* what)
    {
        const char* error = dlerror();
        std::fprintf(stderr, "%s: %s\n", what, error != nullptr ? error : "not found");
        std::fflush(nullptr);
        std::abort();
    }

    void* OpenLazyLibrary(NerinLazyLibrary& library)
    {
        void* handle = __atomic_load_n(&library.handle, __ATOMIC_ACQUIRE);
        if (handle != nullptr)
            return handle;
        // Global, as a library bound at exec would be: modules the library opens later may look its
        // symbols up.
        handle = dlopen(library.fileName, RTLD_LAZY | RTLD_GLOBAL);
        if (handle == nullptr)
            FailLazyLibrary(library.fileName);
        __atomic_store_n(&library.handle, handle, __ATOMIC_RELEASE);
        return handle;
    }

    bool IsLazyLibraryLoaded(const NerinLazyLibrary& library) { return __atomic_load_n(&library.handle, __ATOMIC_ACQUIRE) != nullptr; }
}

void* NerinResolveLazySymbol(NerinLazySlot* slot)
{
    // Two threads may resolve the same slot: both find the same function.
    pthread_mutex_lock(&s_ResolveMutex);
    void* found = dlsym(OpenLazyLibrary(*slot->library), slot->name);
    if (found == nullptr)
        FailLazyLibrary(slot->name);
    __atomic_store_n(&slot->target, found, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&s_ResolveMutex);
    return found;
}

// The shared resolver thunk. It is entered by a jump from a stub's thunk with the stack as the caller
// left it (8 mod 16) and the slot in r11; it keeps the integer and vector argument registers and rax
// (the vector-register count of a variadic call) across the resolver, then jumps to the function.
asm(R"(
    .pushsection .text
    .globl NerinLazyResolveThunk
    .hidden NerinLazyResolveThunk
    .p2align 4
    .type NerinLazyResolveThunk, @function
NerinLazyResolveThunk:
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq %r11, %rdi
    call NerinResolveLazySymbol
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    jmp *%r11
    .size NerinLazyResolveThunk, .-NerinLazyResolveThunk
    .popsection
)");

#define NERIN_LAZY_SDL(name) NERIN_LAZY_FUNCTION(NerinLazyLibrarySDL, name)
#define NERIN_LAZY_GTK(name) NERIN_LAZY_FUNCTION(NerinLazyLibraryGTK, name)
#define NERIN_LAZY_THEORA(name) NERIN_LAZY_FUNCTION(NerinLazyLibraryTheora, name)
#define NERIN_LAZY_CURL(name) NERIN_LAZY_FUNCTION(NerinLazyLibraryCurl, name)
#define NERIN_LAZY_CRYPTO(name) NERIN_LAZY_FUNCTION(NerinLazyLibraryCrypto, name)
#define NERIN_LAZY_OPENMPT(name) NERIN_LAZY_FUNCTION(NerinLazyLibraryOpenMPT, name)
#include "PlatformDependent/LinuxPlayer/Main/LazySDLFunctions.inc"
#include "PlatformDependent/LinuxPlayer/Main/LazyGTKFunctions.inc"
#include "PlatformDependent/LinuxPlayer/Main/LazyTheoraFunctions.inc"
#include "PlatformDependent/LinuxPlayer/Main/LazyCurlFunctions.inc"
#include "PlatformDependent/LinuxPlayer/Main/LazyCryptoFunctions.inc"
#include "PlatformDependent/LinuxPlayer/Main/LazyOpenMPTFunctions.inc"

// Whether a subsystem was started asks nothing of a library that was never opened: none was.
extern "C" __attribute__((visibility("hidden"))) uint32_t SDL_WasInit(uint32_t flags)
{
    if (!IsLazyLibraryLoaded(NerinLazyLibrarySDL))
        return 0;
    static void* s_WasInit = nullptr;
    void* found = __atomic_load_n(&s_WasInit, __ATOMIC_ACQUIRE);
    if (found == nullptr)
    {
        found = dlsym(__atomic_load_n(&NerinLazyLibrarySDL.handle, __ATOMIC_ACQUIRE), "SDL_WasInit");
        if (found == nullptr)
            FailLazyLibrary("SDL_WasInit");
        __atomic_store_n(&s_WasInit, found, __ATOMIC_RELEASE);
    }
    return reinterpret_cast<uint32_t (*)(uint32_t)>(found)(flags);
}
