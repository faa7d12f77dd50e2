#!/usr/bin/env python3
"""The player program binds neither SDL, GTK, the video codec, the transfer library of downloads, the
crypto library nor the tracker-module decoder when it starts (PlatformDependent/LinuxPlayer/Main/LazyLibraries.cpp): none of them, nor any library of the
GTK stack, is among its needed libraries.
On failure it prints the functions the program takes from such a library, the names missing from the
stub lists.

  check_player_libraries.py <NerinPlayer>
"""
import re
import subprocess
import sys

LAZY = ("libSDL2", "libgtk-3", "libgdk-3", "libgobject-2", "libglib-2", "libgio-2", "libpango", "libcairo",
        "libatk", "libgdk_pixbuf", "libtheora", "libcurl", "libcrypto", "libopenmpt")


def main():
    program = sys.argv[1]
    dynamic = subprocess.run(["readelf", "-d", "-W", program], stdout=subprocess.PIPE, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    if not needed:
        sys.exit("no needed libraries read from %s" % program)
    bound = [name for name in needed if name.startswith(LAZY)]
    if not bound:
        print("%s needs %d libraries, none of SDL, GTK, the video codec, the transfer library, crypto or openmpt" % (program, len(needed)))
        return 0
    undefined = subprocess.run(["nm", "-D", "--undefined-only", program], stdout=subprocess.PIPE, text=True,
                               check=True).stdout.split()
    names = sorted({s.split("@")[0] for s in undefined if re.match(r"^(SDL_|gtk_|gdk_|g_|pango_|cairo_|theora_|th_|curl_|openmpt_|CRYPTO_|EVP_|HMAC|OPENSSL_|RAND_|SHA)", s)})
    print("%s binds at exec: %s" % (program, " ".join(bound)))
    print("add to LazySDLFunctions.inc / LazyGTKFunctions.inc / LazyTheoraFunctions.inc / LazyCurlFunctions.inc / LazyCryptoFunctions.inc / LazyOpenMPTFunctions.inc: %s"
          % " ".join(names))
    return 1


if __name__ == "__main__":
    sys.exit(main())
