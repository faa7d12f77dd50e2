#include "PlatformDependent/LinuxPlayer/LinuxPlayer.h"

int main(int argc, char** argv)
{
    return PlayerMain(argc, const_cast<const char**>(argv));
}
