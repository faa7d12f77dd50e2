# Audio: the audio manager (the global manager that owns the kit and its channel groups), audio clips
# the distance rolloff the kit's mixer thread reads, and the audio sources and listener.
# Its rolloff curves are the curves library's: it is not built on the animation.
nerin_add_library(nerin_audio
  DIRS Runtime/Audio
  MODULE kAudioModule
  DEPS nerin_player nerin_modules nerin_movies
  PUBLIC_DEPS nerin_curves nerin_audiokit nerin_interfaces nerin_objects nerin_core
  NOT_ON nerin_animation)
