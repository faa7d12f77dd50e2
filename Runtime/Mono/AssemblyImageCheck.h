#pragma once
// The structure of a script assembly (a PE file with CLI metadata) checked before the script runtime
// reads it: the runtime's image loader trusts the file's offsets, sizes and indices and reads wherever
// they point, so a damaged assembly from the data folder could make it read outside the file.
//
// Checked: the PE headers and sections, the CLI header, the metadata root and its streams, the table
// stream (row counts, every table inside the stream, every index of every row inside its heap or
// table, every blob's length inside the blob heap), the headers and extents of method bodies, and the
// instructions of the code (known opcodes, operands inside the code, tokens naming rows and strings
// that exist, branches inside the method), and that each field's, method's and property's signature
// starts as one of its kind (the runtime asserts on that). Whether signatures and code make sense beyond
// that is left to the runtime, which refuses bad ones itself.
// Pure function of the bytes; any thread.

#include <cstddef>
#include <cstdint>
#include <string>

// True when the image is well formed; otherwise false with the first fault found in *error.
bool CheckAssemblyImage(const uint8_t* data, size_t size, std::string* error);
