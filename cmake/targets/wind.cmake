# Wind (Runtime/Wind): the wind zone component (class 182) and the wind manager's list of the enabled
# zones with their summed force, which the terrain's trees and the particle systems' external forces
# read. Below both.
nerin_add_library(nerin_wind
  DIRS Runtime/Wind
  MODULE kWindModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_objects nerin_modules nerin_core)
