#pragma once
// The built-in state serializers of observed components. Each runs its values through the packer in the
// packer's direction and returns whether anything changed (the packer's change flag).

class BitstreamPacker;
class Transform;

// Local position (unchanged within 0.00001), local rotation (0.0001) and local scale (0.00001).
bool PackTransform(Transform& transform, BitstreamPacker& packer);
// The same three values read, then applied together; a short stream applies the reference values.
bool UnpackTransform(Transform& transform, BitstreamPacker& packer);
