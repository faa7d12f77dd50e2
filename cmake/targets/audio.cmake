# Audio: the audio manager (the global manager that owns the kit and its channel groups), audio clips
# the distance rolloff the kit's mixer thread reads, and the audio sources and listener.
nerin_add_library(nerin_audio
  DIRS Runtime/Audio
  MODULE kAudioModule
  DEPS nerin_player nerin_modules nerin_movies
  PUBLIC_DEPS nerin_animation nerin_audiokit nerin_interfaces nerin_objects nerin_core)
