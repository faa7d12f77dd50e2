#pragma once
// Words of scene description lines shared by the description readers.

#include <sstream>

// The next word as a finite number within float range; false (out unchanged) when there is none or it is
// not one.
bool ReadDescriptionNumber(std::istringstream& words, float& out);
