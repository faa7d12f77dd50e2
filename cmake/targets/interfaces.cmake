# The service interfaces with their global accessors (Runtime/Interfaces/I*.h): what one subsystem asks
# of another that sits above it or is not built. Forward declarations and the core's
# service slots (Runtime/Utilities/ServiceSlot.h), so every layer can use them.
nerin_add_library(nerin_interfaces
  DIRS Runtime/Interfaces
  PUBLIC_DEPS nerin_core)
