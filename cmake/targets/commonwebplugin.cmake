# Web streams: the bundle container's header, the web stream reader with its decompression
# thread and download buffers, and the file streams that keep a payload in memory blocks or write it into
# the bundle cache. The LZMA SDK's decoder is compiled from the system's copy of its sources and stays
# inside this library.
set(NERIN_LZMA_SDK_DIR /usr/include/lzma)
if(NOT EXISTS ${NERIN_LZMA_SDK_DIR}/LzmaDec.c)
  message(FATAL_ERROR "The LZMA SDK's decoder (${NERIN_LZMA_SDK_DIR}/LzmaDec.c, package lzma-dev) is missing")
endif()
nerin_add_library(nerin_commonwebplugin
  DIRS PlatformDependent/CommonWebPlugin
  MODULE kWebStreamModule
  DEPS nerin_modules
  PUBLIC_DEPS nerin_caching nerin_interfaces nerin_core)
add_library(nerin_lzma_decoder OBJECT ${NERIN_LZMA_SDK_DIR}/LzmaDec.c)
target_compile_options(nerin_lzma_decoder PRIVATE -w)
target_sources(nerin_commonwebplugin PRIVATE $<TARGET_OBJECTS:nerin_lzma_decoder>)
set_source_files_properties(${CMAKE_SOURCE_DIR}/PlatformDependent/CommonWebPlugin/CompressedFileStream.cpp
  TARGET_DIRECTORY nerin_commonwebplugin PROPERTIES INCLUDE_DIRECTORIES ${NERIN_LZMA_SDK_DIR})
