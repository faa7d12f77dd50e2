// Movie textures: placeholder while the playback tests settle.
#include <gtest/gtest.h>
