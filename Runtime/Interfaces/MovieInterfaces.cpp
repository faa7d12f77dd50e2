#include "Runtime/Interfaces/IMovieAudio.h"

namespace
{
IMovieAudio* s_MovieAudio = nullptr;
}

IMovieAudio* GetIMovieAudio() { return s_MovieAudio; }
void SetIMovieAudio(IMovieAudio* audio) { s_MovieAudio = audio; }
