#pragma once
// Ready-made game objects of the six primitive shapes, for scripts: a named, active game object with a
// Transform, a MeshFilter holding the built-in mesh of the shape, a collider fitting the shape and a
// MeshRenderer with the default diffuse material. Without the physics classes the collider is refused
// (the refusal is logged) and the rest is made. Main thread only.

namespace Nerin { class GameObject; }

enum class PrimitiveType
{
    Sphere = 0,
    Capsule = 1,
    Cylinder = 2,
    Cube = 3,
    Plane = 4,
    Quad = 5,
    Count
};

// Null for a type outside 0 to 5.
Nerin::GameObject* CreatePrimitive(int type);

// The name of the shape's game object and of its mesh in the built-in resources; null outside 0 to 5.
const char* GetPrimitiveName(int type);
const char* GetPrimitiveMeshResourceName(int type);
