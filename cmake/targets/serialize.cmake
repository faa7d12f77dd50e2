# Transfer: the visitors an object's Transfer template is instantiated with (streamed and
# safe binary reading, writing, type-tree generation, PPtr remapping), cached readers and writers, block
# sources, type trees, converters and blobs. Below the object model: it knows objects only through
# Runtime/Interfaces.
nerin_add_library(nerin_serialize
  DIRS Runtime/Serialize Runtime/Serialize/TransferFunctions Runtime/Serialize/Blobification
  PUBLIC_DEPS nerin_interfaces nerin_core)
