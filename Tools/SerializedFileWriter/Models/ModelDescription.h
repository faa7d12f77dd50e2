#pragma once
// Models of a scene description: a game object's "model <file>" line makes the file's nodes game objects
// below it (each with its name and local placement), its meshes meshes with their materials and textures,
// its skinned meshes skinned mesh renderers over the node game objects, its morph targets blend shapes
// and its takes animation clips: for a legacy Animation on the game object (every take, the first
// playing), or for an Animator with a generic avatar and a controller of one state per take. The file is
// read by the importer (ModelImport.h); what it holds is written as the player reads meshes, skins and
// clips:
//   - a node's meshes become one mesh with one submesh per material, split into several (the node's first
//     on it, the others on child game objects "<node> 2", "<node> 3", ...) past 65535 vertices;
//   - positions, normals, up to two UV sets, vertex colours, and tangents where the file has them or a
//     material has a normal map; 16-bit indices;
//   - the four strongest bone weights of each vertex, normalised (a vertex no bone moves follows its
//     mesh's node); bind poses from the file; the root bone, the top bone of the skin; the bounds over
//     the bind pose and every take;
//   - materials of the nearest standard shader: "Diffuse", "Specular" for a specular colour that is not
//     black, "Bumped ..." with a normal map, "Transparent/..." for a material the file draws blended, with
//     an opacity below 1 or with a texture whose alpha sees through (where the file does not say how it
//     uses alpha), "Transparent/Cutout/..." for an alpha mask; the diffuse colour and texture, the normal
//     map, specular colour, shininess and the mask's cutoff as properties;
//   - textures from the files the materials name (beside the model, or embedded in it), compressed with
//     mip maps; a texture that cannot be read leaves its material without it, with a warning.
// Keys are the file's, linear between them; rotation keys further apart than a few degrees get keys
// between them on the sphere, as the file turns, where the player's interpolation would cut across.

#include <string>

struct SceneModelDescription
{
    // Relative to the description's folder; none while empty.
    std::string file;
    int line = 0;
    bool animator = false;
    bool collider = false;
    bool convex = false;
};
