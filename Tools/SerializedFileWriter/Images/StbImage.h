#pragma once
// The TGA and BMP decoder (stb_image), and its header reader for PNG, JPEG, TGA and BMP, in a file of its
// own: the library's file-local names stay out of the writer's other sources.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The size and channel count from the header alone; false, with the decoder's reason, when it cannot
// read one. Images larger than `largestSide` a side are not decoded.
bool ReadStbImageHeader(const uint8_t* bytes, size_t size, int& width, int& height, int& channels, std::string& reason);
// RGBA8 pixels, row 0 at the bottom; `channels` the file's own count.
bool DecodeStbImage(const uint8_t* bytes, size_t size, int& width, int& height, int& channels, std::vector<uint8_t>& rgba,
                    std::string& reason);
