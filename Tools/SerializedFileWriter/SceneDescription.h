#pragma once
// A level written as text, for sample games and tests. One game object per "gameobject <name>" line
// (the name is the rest of the line), followed by its indented properties:
//   parent <name>        an earlier game object of the description
//   position <x> <y> <z> local position (default 0 0 0)
//   rotation <x> <y> <z> local rotation as Euler angles in degrees (default 0 0 0)
//   scale <x> <y> <z>    local scale (default 1 1 1)
//   camera [<setting> <value>]...
//                        a camera with its defaults, changed by the settings given: fov, near, far,
//                        depth, orthographic (the orthographic size), clear (the clear flags), path (the
//                        rendering path, -1 to 2), background <r> <g> <b> <a> (the clear colour),
//                        viewport <x> <y> <width> <height> (the normalized viewport rectangle)
//   light <type> [<setting> <value>]...
//                        a light of type spot, directional or point with its defaults, changed by the
//                        settings given: color <r> <g> <b> <a>, intensity, range, angle (the spot angle),
//                        shadows (0 none, 1 hard, 2 soft), strength (the shadow strength)
//   skybox <material>    a Skybox component drawing that material of the description
//   lodgroup <size> <height>...
//                        a LOD group of that local size, with one level per screen-relative height
//                        (finest first, at most 8)
//   script <assembly> <[namespace.]class>
//                        a script behaviour running that class of the assembly (a file name of the
//                        data folder's "Managed" folder); a game object may have several
//   meshfilter <shape>   a mesh filter holding the primitive mesh of that shape (cube, sphere, capsule,
//                        cylinder, plane or quad, PrimitiveMeshes.h), made once per file
//   meshrenderer [<material>...]
//                        a mesh renderer with one slot per material named, each a material of the
//                        description
//   linerenderer, line, trailrenderer, trail
//                        line and trail renderers with their settings (LineDescription.h)
//   skinnedmeshrenderer bones <bone>... [root <bone>] [materials <material>...]
//                        a skinned mesh renderer over the bones named (game objects of the description,
//                        in bind-pose order) with a bar mesh of its own: 0.5 by 0.5 across, along the
//                        game object's local y axis from 0 to the number of bones, a ring of four
//                        vertices every half unit, each ring weighted between the bones below and above
//                        its height; the bind poses are taken from the bones as the description places them
//   animation <clip> [wrap <mode>] [manual]
//                        a legacy Animation component that plays a clip of that name of its own when the
//                        level starts (unless "manual": then only when a script plays it), with the legacy
//                        wrap mode given (0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp forever)
//   rotationkey <time> <x> <y> <z>
//                        a key of that clip for this game object's rotation (Euler angles in degrees),
//                        after the keys before it in time
//   animationevent <time> <function>
//                        an event of that clip, calling the function on the game object's scripts
//   guilayer             a GUI layer (its camera draws the GUI elements)
//   guitext [<setting> <value>]... text <text>
//                        a GUI text showing the rest of the line, with the settings given: anchor (0 to
//                        8), alignment (0 to 2), fontsize, offset <x> <y> (pixels), color <r> <g> <b> <a>
//                        (bytes), viewport (no value: scaled with the transform instead of pixel-correct)
//   rigidbody, boxcollider, spherecollider, capsulecollider, hingejoint, wheelcollider
//                        a rigid body, colliders, hinges and wheels with their settings (PhysicsDescription.h)
//   audiolistener, audiosource <file>
//                        an audio listener, and an audio source with a clip of its own (AudioDescription.h)
//   networkview <scene id> a network view with its settings (NetworkDescription.h)
//   windzone, terrain, terraincollider
//                        a wind zone, the terrain component and a terrain collider (TerrainDescription.h)
//   interactivecloth, clothrenderer
//                        a cloth attached to colliders, and its renderer (ClothDescription.h)
//   navmeshagent, navmeshobstacle, offmeshlink
//                        navigation agents, obstacles and links with their settings (NavigationDescription.h)
//   particlesystem, particleburst, subemitter
//                        a particle system with its renderer and settings (ParticleDescription.h)
//   guitexture <texture> [<setting> <values>]...
//                        a GUI texture showing a texture of the description, with inset <x> <y> <width>
//                        <height> (pixels), border <left> <right> <top> <bottom> (pixels) and color <r>
//                        <g> <b> <a> (0 to 1, default 0.5 each)
// Blank lines and lines starting with '#' are ignored. Every game object gets a Transform.
//
// Assets may be described too, each by a line "texture <name>", "material <name>", "textasset <name>",
// "physicmaterial <name>" (PhysicsDescription.h), "terraindata <name>" (TerrainDescription.h) or "navmesh
// <name>" (NavigationDescription.h) and its indented properties:
//   texture: size <width> <height> (1 to 1024, default 1 1), color <r> <g> <b> <a> (bytes 0 to 255,
//            default white), checker <r> <g> <b> <a> (the colour of the texels whose x + y is odd; without
//            it every texel has the one colour): an RGBA32 texture without mip maps
//   material: shader <file> (shader text, a path relative to the description's folder; required),
//            keyword <name>, float <property> <value>, color <property> <r> <g> <b> <a> (gamma space),
//            texture <property> <texture> [<scale x> <scale y> <offset x> <offset y>], naming a
//            texture of the description, procedural [<package>] (a procedural material). With a
//            package description file (ProceduralDescription.h, a path relative to the description's
//            folder) the material mirrors that package's inputs and outputs, is generated when it
//            loads, and its lines output <property> <output> [<scale x> <scale y> <offset x>
//            <offset y>] show outputs of the package; without one its package holds bytes of another
//            kit, and each of its textures becomes an output whose pixels are baked from that
//            texture, raw and readable)
// A material saves exactly the values it lists; the shader supplies the others when it is loaded.
// A "textasset <name>" line with one indented "file <path>" (relative to the description's folder)
// makes a text asset holding that file's bytes as they are, zero bytes included.
//
// "avatar <name>", "animatorcontroller <name>" and "animatorclip <name>" blocks describe avatars,
// animator controllers and their clips, and a game object's "animator" line its Animator
// (AnimatorDescription.h).
//
// One "navmeshsettings <navmesh>" line gives the level its navigation settings (NavigationDescription.h).
//
// One "rendersettings" line with indented properties gives the level's render settings (the level's
// RenderSettings manager, with its defaults for what is not listed): ambient <r> <g> <b> <a>,
// fog <off|linear|exp|exp2>, fogcolor <r> <g> <b> <a>, fogdensity <d>, fogrange <start> <end>,
// skybox <material>, halo <strength>, flare <strength>.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Tools/SerializedFileWriter/AnimatorDescription.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/SerializedFileWriter/AudioDescription.h"
#include "Tools/SerializedFileWriter/ClothDescription.h"
#include "Tools/SerializedFileWriter/LineDescription.h"
#include "Tools/SerializedFileWriter/NavigationDescription.h"
#include "Tools/SerializedFileWriter/NetworkDescription.h"
#include "Tools/SerializedFileWriter/PhysicsDescription.h"
#include "Tools/SerializedFileWriter/ParticleDescription.h"
#include "Tools/SerializedFileWriter/TerrainDescription.h"

class Object;
class SerializedFileBuilder;
class Transform;
namespace Nerin { class GameObject; }

struct SceneScriptDescription
{
    std::string assembly;
    std::string nameSpace;  // empty for the global namespace
    std::string className;
};

struct SceneCameraDescription
{
    float fieldOfView = 60.0F;
    float nearPlane = 0.3F;
    float farPlane = 1000.0F;
    float depth = 0.0F;
    bool orthographic = false;
    float orthographicSize = 100.0F;
    int clearFlags = 1;
    int renderingPath = -1;
    bool hasBackground = false;
    ColorRGBAf background;
    float viewport[4] = {0.0F, 0.0F, 1.0F, 1.0F};
};

struct SceneLightDescription
{
    int type = 1;  // 0 spot, 1 directional, 2 point
    ColorRGBAf color = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    float intensity = 0.5F;
    float range = 10.0F;
    float spotAngle = 30.0F;
    int shadows = 0;
    float shadowStrength = 1.0F;
};

struct SceneRenderSettingsDescription
{
    ColorRGBAf ambient = ColorRGBAf(0.2F, 0.2F, 0.2F, 1.0F);
    int fogMode = 0;  // 0 off, else the fog mode 1 to 3
    ColorRGBAf fogColor = ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F);
    float fogDensity = 0.01F;
    float fogStart = 0.0F;
    float fogEnd = 300.0F;
    float haloStrength = 0.5F;
    float flareStrength = 1.0F;
    std::string skyboxMaterial;
};

struct SceneLODGroupDescription
{
    float size = 1.0F;
    std::vector<float> levelHeights;
};

struct SceneGUITextDescription
{
    std::string text;
    int anchor = 0;
    int alignment = 0;
    int fontSize = 0;
    Vector2f pixelOffset = Vector2f(0.0F, 0.0F);
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    bool pixelCorrect = true;
};

struct SceneGUITextureDescription
{
    std::string texture;
    float inset[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    int borders[4] = {0, 0, 0, 0};  // left, right, top, bottom
    ColorRGBAf color = ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F);
};

struct SceneObjectDescription
{
    std::string name;
    std::string parent;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f rotation = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F);
    bool hasCamera = false;
    SceneCameraDescription camera;
    bool hasLODGroup = false;
    SceneLODGroupDescription lodGroup;
    std::vector<SceneScriptDescription> scripts;
    // Empty without a mesh filter.
    std::string meshShape;
    bool hasMeshRenderer = false;
    std::vector<std::string> materials;
    bool hasLight = false;
    SceneLightDescription light;
    // Empty without a Skybox component.
    std::string skyboxMaterial;
    SceneLineRenderersDescription lineRenderers;
    ScenePhysicsDescription physics;
    SceneAudioDescription audio;
    SceneNetworkViewDescription networkView;
    SceneWindZoneDescription windZone;
    SceneTerrainComponentDescription terrain;
    SceneClothDescription cloth;
    SceneNavigationDescription navigation;
    SceneParticleSystemDescription particleSystem;
    // A skinned mesh renderer over these bones (none without one).
    bool hasSkinnedMeshRenderer = false;
    std::vector<std::string> bones;
    std::string rootBone;
    std::vector<std::string> skinnedMaterials;
    // A legacy Animation with a clip of its own (none while the clip name is empty).
    std::string animationClip;
    int animationWrapMode = 0;
    bool animationPlaysAutomatically = true;
    std::vector<std::pair<float, Vector3f>> animationRotationKeys;
    std::vector<std::pair<float, std::string>> animationEvents;
    SceneAnimatorDescription animator;
    bool hasGUILayer = false;
    bool hasGUIText = false;
    SceneGUITextDescription guiText;
    bool hasGUITexture = false;
    SceneGUITextureDescription guiTexture;
};

struct SceneTextureDescription
{
    std::string name;
    int width = 1;
    int height = 1;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    // The colour of every texel whose x + y is odd, when given.
    bool hasChecker = false;
    ColorRGBA32 checker = ColorRGBA32(255, 255, 255, 255);
};

struct SceneMaterialTexture
{
    std::string property;
    std::string texture;
    Vector2f scale = Vector2f(1.0F, 1.0F);
    Vector2f offset = Vector2f(0.0F, 0.0F);
};

struct SceneMaterialDescription
{
    std::string name;
    std::string shaderFile;
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, ColorRGBAf>> colors;
    std::vector<SceneMaterialTexture> textures;
    bool procedural = false;
    // The package description of a procedural material (ProceduralDescription.h), relative to the
    // scene description's folder; empty for a package of another kit.
    std::string proceduralPackage;
    // Properties showing outputs of that package ("texture" naming the output).
    std::vector<SceneMaterialTexture> outputs;
};

struct SceneTextAssetDescription
{
    std::string name;
    // The file whose bytes, exactly as they are, are the asset's text.
    std::string file;
};

struct SceneAssetsDescription
{
    std::vector<SceneTextureDescription> textures;
    std::vector<SceneMaterialDescription> materials;
    std::vector<SceneTextAssetDescription> textAssets;
    std::vector<ScenePhysicMaterialDescription> physicMaterials;
    std::vector<SceneTerrainDataDescription> terrainData;
    std::vector<SceneAvatarDescription> avatars;
    std::vector<SceneAnimatorControllerDescription> animatorControllers;
    std::vector<SceneAnimatorClipDescription> animatorClips;
    std::vector<SceneNavMeshDescription> navMeshes;
    // The level's navigation settings (naming one of navMeshes), when the description has that line.
    bool hasNavMeshSettings = false;
    std::string navMeshSettings;
    // The level's render settings, when the description has a "rendersettings" block.
    bool hasRenderSettings = false;
    SceneRenderSettingsDescription renderSettings;
};

// Gives a game object made from the description its script behaviour, adding what it makes to the file;
// false, with the reason, when it cannot. The script runtime's classes are not part of this library, so
// the caller that has them supplies it.
typedef std::function<bool(Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& file,
                           std::string& error)>
    SceneScriptAdder;

// False, with the line number and the reason in `error`, when the text is not a valid description.
// The assets go to `assets` when given, and are checked and dropped otherwise.
bool ParseSceneDescription(const std::string& text, std::vector<SceneObjectDescription>& out, std::string& error,
                           SceneAssetsDescription* assets = nullptr);

// The instance IDs of the description's materials (or textures) by name, once they are made (SceneAssets.h).
typedef std::map<std::string, int> SceneMaterialIDs;

// The skinned mesh renderer of one described game object with its bar mesh, both added to `file`; the
// bones are looked up among `transforms` (by game-object name). False, with the reason, when it cannot.
bool AddSkinnedMeshRendererToFile(const SceneObjectDescription& description, const std::map<std::string, Transform*>& transforms,
                                  SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error,
                                  const SceneMaterialIDs& materials);

// Makes the game objects with their transforms, cameras, LOD groups, mesh filters, mesh renderers and
// skinned mesh renderers (with their bar meshes, made once every game object is placed),
// parents them and adds each game object and its components to `file` (the classes must be registered);
// the meshes of the mesh filters are added to the file too. The game objects and meshes are appended to
// `made`; the caller destroys them (with their components) after writing. Scripts are handed to
// `addScript` after the game object and its transform are in the file; a description with scripts and no
// adder is refused, and so is a renderer naming a material `materials` does not hold, or a GUI texture
// naming a texture `textures` does not hold, or a collider naming a physic material `physicMaterials` does
// not hold. False, with the reason, when an object cannot be made or added.
bool AddSceneToFile(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                    std::string& error, const SceneScriptAdder& addScript = SceneScriptAdder(),
                    const SceneMaterialIDs& materials = SceneMaterialIDs(), const SceneMaterialIDs& textures = SceneMaterialIDs(),
                    const ScenePhysicMaterialIDs& physicMaterials = ScenePhysicMaterialIDs());

// The first game object among `objects` (the objects made for a description) with that name; null
// when there is none.
Nerin::GameObject* FindDescribedGameObject(const std::vector<Object*>& objects, const std::string& name);

// Makes the level's RenderSettings manager of the description and adds it to `file` (appended to
// `made`); false, with the reason, when its skybox is not among `materials` or it cannot be added.
bool AddRenderSettingsToFile(const SceneRenderSettingsDescription& settings, SerializedFileBuilder& file, std::vector<Object*>& made,
                             std::string& error, const SceneMaterialIDs& materials = SceneMaterialIDs());
