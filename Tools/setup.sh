#!/usr/bin/env bash
# Installs every Debian package the project needs; only what is missing, without questions.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache mold pkg-config bison flex
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libglm-dev python3 python3-numpy python3-scipy util-linux
  # terrain drawing: the geometry oracle of the patch strips
  python3-shapely
  # core, objects, scripts
  libsparsehash-dev libmono-2.0-dev mono-mcs
  # images
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libimath-dev libstb-dev libsquish-dev imagemagick
  # graphics
  libegl-dev libgl-dev libgl1-mesa-dri libsdl2-dev
  # windowed player and input tests: the X server and the fonts of its message boxes, window queries, typed
  # keys and clicks, SDL 1.2 key names
  xvfb xfonts-base x11-utils xdotool libsdl1.2-compat-dev
  # the configuration dialog's toolkit; the clipboard and cursor tests' clipboard tool and cursor query
  libgtk-3-dev xclip libxfixes-dev
  # models: the model importer of the data-folder writer (never the player), and the tests' real models
  # from many modelling tools and the command line that reports their counts
  libassimp-dev assimp-testmodels assimp-utils
  # meshes: the reference strip conversion and vertex-cache analysis of the mesh tests, and the fuzzing compiler
  libmeshoptimizer-dev clang libclang-rt-14-dev gdb
  # movies: the codecs, and the reference encoder, decoder and converter of the movie tests and benchmark
  libogg-dev libtheora-dev libvorbis-dev ffmpeg libyuv-dev
  # dynamic fonts: FreeType, the DejaVu faces (the built-in default font's data and the test faces), and
  # the tests' face lister and font-collection builder
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra fontconfig python3-fonttools
  # web streams and the bundle cache: the LZMA SDK's sources (the decoder, and the benchmark's encoder),
  # OpenSSL's SHA-1, and the command-line LZMA encoder of the web stream tests' fixtures
  lzma-dev libssl-dev lzma-alone
  # audio: the Vorbis and tracker decoders of the audio kit, and the tests' reference encoders and decoders
  libopenmpt-dev libvorbis-dev libogg-dev sox vorbis-tools python3-scipy
  # audio: the reverb preset tests' reference table (OpenAL's efx-presets.h, header only, never linked)
  libopenal-dev
  # physics: the rigid-body and soft-body library under the physics kit (single precision)
  libbullet-dev
  # web downloads: libcurl over OpenSSL with the system's certificate authorities, and the download tests'
  # certificate maker and proxy
  libcurl4-openssl-dev ca-certificates openssl tinyproxy
  # network peer library: the reliable and unreliable UDP channels under our own peer
  libenet-dev
  # network tests: network namespaces with a masquerading router between a game server and its clients
  iproute2 iptables
  # procedural materials: the XML checker of the preset tests
  libxml2-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != "0" ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
