#!/usr/bin/env python3
"""Prints "code<TAB>name" for the keyboard codes 0 to 322 as the classic SDL library names them
(SDL_GetKeyName of libSDL-1.2), one line each; "unknown key" where it has none."""
import ctypes

library = ctypes.CDLL("libSDL-1.2.so.0")
get_key_name = library.SDL_GetKeyName
get_key_name.restype = ctypes.c_char_p
get_key_name.argtypes = [ctypes.c_int]
for code in range(0, 323):
    print("%d\t%s" % (code, get_key_name(code).decode("latin-1")))
