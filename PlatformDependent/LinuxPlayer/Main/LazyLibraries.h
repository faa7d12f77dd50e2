#pragma once
// The player program's calls into the window system (SDL), the configuration dialog's toolkit (GTK), the
// movie decoder's video codec, the web downloads' transfer library, the crypto library and the tracker-
// module decoder go through stubs made with the macro below (the lists in LazySDLFunctions.inc,
// LazyGTKFunctions.inc, LazyTheoraFunctions.inc, LazyCurlFunctions.inc, LazyCryptoFunctions.inc and
// LazyOpenMPTFunctions.inc) instead of being bound when the program starts: the libraries and the ~85
// libraries below them (X11, Wayland, sound servers, pango, cairo, TLS, Kerberos, ...) are mapped on the
// first call of one of their functions, which a batch-mode run without a window, dialog, movie,
// download, download cache, peer or tracker module never makes.
//
// Each listed function gets a stub of that name that jumps through its slot. A slot first points at a
// resolver thunk, which keeps every argument register, opens the library (once, under a lock), finds
// the function by name, writes it into the slot and jumps to it; later calls cost one indirect jump.
// The stubs have hidden visibility: they serve this program's own references and never stand in for
// the libraries' exports, which the libraries' own internal calls use. Only functions may be listed;
// a data object of these libraries would still have to be bound at start. A library or function that
// cannot be found ends the process with its name, as the loader would have at exec.

// A library is a NerinLazyLibrary with C linkage (its name is what the stubs' slots refer to); a
// function is one NERIN_LAZY_FUNCTION(library, name) line at file scope of a C++ file. x86-64 only.

extern "C"
{
    struct NerinLazyLibrary
    {
        const char* fileName;  // as dlopen takes it
        void* handle;          // null until the first call of one of its functions
    };
}

// One stub, its thunk, its slot and its name.
#define NERIN_LAZY_FUNCTION(library, name)                                                             \
    asm(".pushsection .text\n"                                                                          \
        ".globl " #name "\n"                                                                            \
        ".hidden " #name "\n"                                                                           \
        ".type " #name ", @function\n"                                                                  \
        ".p2align 4\n" #name ":\n"                                                                      \
        "    jmp *" #name "_NerinSlot(%rip)\n" #name "_NerinThunk:\n"                                   \
        "    leaq " #name "_NerinSlot(%rip), %r11\n"                                                    \
        "    jmp NerinLazyResolveThunk\n"                                                               \
        ".size " #name ", .-" #name "\n"                                                                \
        ".popsection\n"                                                                                 \
        ".pushsection .data\n"                                                                          \
        ".p2align 3\n" #name "_NerinSlot:\n"                                                            \
        "    .quad " #name "_NerinThunk\n"                                                              \
        "    .quad " #name "_NerinName\n"                                                               \
        "    .quad " #library "\n"                                                                      \
        ".popsection\n"                                                                                 \
        ".pushsection .rodata\n" #name "_NerinName:\n"                                                  \
        "    .asciz \"" #name "\"\n"                                                                    \
        ".popsection\n");
