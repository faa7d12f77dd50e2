#pragma once
// The physics kit: the rigid-body simulation the physics components drive, behind one abstract interface.
// The engine sees scenes, actors (a dynamic or static body carrying shapes), shapes and materials, each
// named by a handle (slot index plus generation; zero is null, a released object's handle goes stale and
// every call on it does nothing or answers the neutral value). Objects are made from small description
// structs with the kit's defaults, and can be read back into them (SaveBodyToDesc, GetMaterialDesc).
//
// One kit exists at a time (CreatePhysicsKit); it allocates everything under the "Physics" label. The kit
// starts no thread: Simulate advances one scene on the caller's thread by exactly the time given, and the
// events of that step (contacts, triggers, joint breaks) are read after it returns, as arrays that carry
// the user data of the objects involved (GetSceneEvents). Every call takes the kit's
// one recursive lock, so calls from several threads (batched raycasts on job threads beside the main
// thread) are serialised; scenes simulated on separate threads take turns.
//
// Values keep the meanings the engine relies on: body flags (1 no gravity, 2/4/8 frozen position x/y/z,
// 16/32/64 frozen rotation x/y/z, 128 kinematic), actor flags (1 no collision, 32 cone friction), force
// modes (0 force, 1 impulse, 2 velocity change, 5 acceleration), contact events (2 start, 4 end, 8 stay)
// and trigger events (1 enter, 2 leave, 4 stay), shape groups 0..31 and actor groups.

#include <cstdint>
#include <vector>

#include "Runtime/Handles/Handle.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace physkit
{
// The time a woken body stays awake before it may sleep, in seconds; the kit's default.
constexpr float kDefaultWakeCounter = 0.39999998F;

using handles::Handle;
struct SceneTag;
struct ActorTag;
struct ShapeTag;
struct MaterialTag;
struct TriangleMeshTag;
struct HeightFieldTag;
struct ConvexMeshTag;
typedef Handle<SceneTag> SceneHandle;
typedef Handle<ActorTag> ActorHandle;
typedef Handle<ShapeTag> ShapeHandle;
typedef Handle<MaterialTag> MaterialHandle;
typedef Handle<TriangleMeshTag> TriangleMeshHandle;
typedef Handle<HeightFieldTag> HeightFieldHandle;
typedef Handle<ConvexMeshTag> ConvexMeshHandle;
struct ClothTag;
struct ClothMeshTag;
typedef Handle<ClothTag> ClothHandle;
typedef Handle<ClothMeshTag> ClothMeshHandle;
struct JointTag;
typedef Handle<JointTag> JointHandle;

// The SDK-wide parameters, with the kit's defaults in brackets.
enum class Parameter
{
    SkinWidth,                // [0.025] allowed penetration
    DefaultSleepLinVelSquared, // [0.0225] squared linear sleep velocity of new bodies
    DefaultSleepAngVelSquared, // [0.0196] squared angular sleep velocity of new bodies
    BounceThreshold,          // [-2] contacts slower than this (negative) along the normal do not bounce
    MaxAngularVelocity,       // [7] angular speed cap of new bodies, radians per second
    ContinuousCD,             // [0] 1 turns continuous collision detection on
    CCDEpsilon,               // [0.01]
    ImprovedSpringSolver,     // [1]
    Count
};

struct SceneDesc
{
    Vector3f gravity = Vector3f(0.0F, 0.0F, 0.0F);
    float maxTimestep = 1.0F / 60.0F;
    int maxIterations = 8;
    bool fixedTimestep = true;
    // A scene that can also hold cloth.
    bool softBodies = false;
};

enum MaterialFlags : uint32_t
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 16,
    kMaterialDisableStrongFriction = 32,
};
enum CombineMode
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};
// With kMaterialAnisotropic, the friction along dirOfAnisotropy (a unit direction in the shape's space) is
// the contact's combined friction times dynamicFrictionV over dynamicFriction.
struct MaterialDesc
{
    float dynamicFriction = 0.0F;
    float staticFriction = 0.0F;
    float restitution = 0.0F;
    float dynamicFrictionV = 0.0F;
    float staticFrictionV = 0.0F;
    Vector3f dirOfAnisotropy = Vector3f(1.0F, 0.0F, 0.0F);
    uint32_t flags = 0;
    int frictionCombineMode = kCombineAverage;
    int restitutionCombineMode = kCombineAverage;
};

enum BodyFlags : uint32_t
{
    kBodyDisableGravity = 1,
    kBodyFrozenPosX = 2,
    kBodyFrozenPosY = 4,
    kBodyFrozenPosZ = 8,
    kBodyFrozenRotX = 16,
    kBodyFrozenRotY = 32,
    kBodyFrozenRotZ = 64,
    kBodyFrozen = 0x7E,
    kBodyKinematic = 128,
    kBodyVisualization = 0x100,
    kBodyEnergySleepTest = 0x800,
};
enum ActorFlags : uint32_t
{
    kActorDisableCollision = 1,
    kActorForceConeFriction = 32, // the body's island holds contact friction within the friction cone
};
enum ForceMode
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kSmoothImpulse = 3,
    kSmoothVelocityChange = 4,
    kAcceleration = 5,
};

// The body of a dynamic actor. Negative sleep velocities and angular velocity cap take the SDK's
// parameters at creation.
struct BodyDesc
{
    Vector3f massSpaceInertia = Vector3f(0.0F, 0.0F, 0.0F);
    float mass = 0.0F;
    Vector3f massLocalPosition = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf massLocalRotation = Quaternionf::identity;
    Vector3f linearVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f angularVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    float wakeUpCounter = 0.39999998F;
    float linearDamping = 0.0F;
    float angularDamping = 0.05F;
    float maxAngularVelocity = -1.0F;
    float sleepLinearVelocity = -1.0F;
    float sleepAngularVelocity = -1.0F;
    int solverIterationCount = 6; // the physics manager's default, Bullet's 10 iterations
    uint32_t flags = kBodyVisualization | kBodyEnergySleepTest;
    float contactReportThreshold = 3.4028235e38F;
    bool sleeping = false;
};

// An actor; without a body it is static.
struct ActorDesc
{
    const BodyDesc* body = nullptr;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf::identity;
    uint32_t flags = 0;
    uint16_t group = 0;
    float density = 0.0F;
    void* userData = nullptr;
};

enum class ShapeType
{
    Box,
    Sphere,
    Capsule, // along the local y axis: radius and the height between the two sphere centres
    TriangleMesh, // a cooked triangle mesh; collides with the convex shapes of other actors
    ConvexMesh,   // a cooked convex hull
    // A vehicle wheel: no collision shape of its own; each step it casts a ray of radius + suspension
    // travel down its local -y axis and pushes the body with its suspension and tire forces.
    Wheel,
    // A height field (static actors only): its samples scaled by the shape's height, row and column
    // scales, the first sample at the shape's origin; each cell cut along (x0, z0)-(x0 + 1, z0 + 1).
    HeightField,
    Count
};

// The mesh flag of mesh shapes: smoothed contacts of spheres rolling over the triangles' edges.
constexpr uint32_t kMeshSmoothSphereCollisions = 1;

// The tire force function: of a slip s ≥ 0, f rises from 0 with slope 2·extremumValue/extremumSlip to
// extremumValue at extremumSlip (y = v·u·(2 − u), u = s/extremumSlip), eases with zero slope at both ends
// to asymptoteValue at asymptoteSlip (smoothstep), and stays there; the result times stiffnessFactor,
// odd in s. The most force a wheel's tire can pass in that direction is the value over kTireValuePerLoad,
// times the wheel's load and the ground material's dynamic friction: a tire loses grip and skids or spins.
struct TireFunctionDesc
{
    float extremumSlip = 1.0F;
    float extremumValue = 0.02F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 0.01F;
    float stiffnessFactor = 1000000.0F;
    bool operator==(const TireFunctionDesc&) const = default;
};
float EvaluateTireFunction(const TireFunctionDesc& function, float slip);
// The tire function's value that grips with a force equal to the load on a ground of friction 1: the
// default curves' extremum of 20,000 grips with twice the load, their asymptote of 10,000 with the load.
constexpr float kTireValuePerLoad = 10000.0F;

enum WheelFlags : uint32_t
{
    // The tire functions take the slip velocities (rim speed minus ground speed forwards, ground speed
    // sideways) rather than slip ratios and angles.
    kWheelInputLateralSlipVelocity = 2,
    kWheelInputLongitudinalSlipVelocity = 4,
};
// A wheel shape's own settings; the shape's radius is the wheel's radius.
struct WheelDesc
{
    float suspensionTravel = 1.0F;
    // Spring, damper and target (0 the spring rests at full extension, 1 at full compression).
    float spring = 0.0F;
    float damper = 0.0F;
    float targetValue = 0.0F;
    TireFunctionDesc longitudinal;
    TireFunctionDesc lateral;
    // Turns torques into axle acceleration: dω = torque · inverseWheelMass · dt.
    float inverseWheelMass = 1.0F;
    uint32_t wheelFlags = 0;
    float motorTorque = 0.0F;
    float brakeTorque = 0.0F;
    float steerAngle = 0.0F; // radians about the wheel's local y axis
    bool operator==(const WheelDesc&) const = default;
};
// The ground contact of a wheel after the last step.
struct WheelContact
{
    ShapeHandle otherShape; // null when the wheel touches nothing
    Vector3f point = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f normal = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f longitudinalDirection = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f lateralDirection = Vector3f(0.0F, 0.0F, 0.0F);
    float contactForce = 0.0F; // the suspension's load
    float longitudinalSlip = 0.0F;
    float lateralSlip = 0.0F;
    float contactPosition = 0.0F; // distance from the shape's origin to the wheel's centre
};
enum ShapeFlags : uint32_t
{
    kShapeTrigger = 1,
    kShapeDisableCollision = 2,
    // Scene raycasts pass through the shape.
    kShapeDisableRaycast = 4,
    // A capsule swept along its motion: its body gets continuous collision detection with the capsule's
    // radius.
    kShapeSwept = 8,
    // Continuous collision detection also against other moving bodies (recorded; Bullet's swept-sphere
    // test always covers them).
    kShapeDynamicDynamicCCD = 16,
};
struct ShapeDesc
{
    ShapeType type = ShapeType::Box;
    Vector3f halfExtents = Vector3f(0.5F, 0.5F, 0.5F);
    float radius = 0.5F;
    float height = 1.0F;
    Vector3f localPosition = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf localRotation = Quaternionf::identity;
    uint16_t group = 0;
    uint16_t materialIndex = 0;
    uint32_t flags = 0;
    void* userData = nullptr;
    // The radius of the sphere swept along the body's motion for continuous collision detection, 0 for
    // none. A dynamic body uses the largest of its shapes' radii.
    float ccdRadius = 0.0F;
    // Mesh shapes: the cooked mesh (the shape keeps it alive) and kMeshSmoothSphereCollisions.
    TriangleMeshHandle triangleMesh;
    ConvexMeshHandle convexMesh;
    uint32_t meshFlags = 0;
    WheelDesc wheel;
    // Height-field shapes: the field (the shape keeps it alive) and its scales; world height is sample ×
    // heightScale, x is row × rowScale, z column × columnScale. The material's high bits and the hole
    // material are recorded only.
    HeightFieldHandle heightField;
    float heightScale = 1.0F;
    float rowScale = 1.0F;
    float columnScale = 1.0F;
    uint16_t materialIndexHighBits = 0;
    uint16_t holeMaterial = 0;
};

// Samples of a height field, `rows` along x by `columns` along z, row x then column z: each 4 bytes,
// a signed 16-bit height, then the material index of the cell's first triangle (low 7 bits, bit 7 the
// tessellation flag) and of its second. Materials and holes are recorded, not simulated.
struct HeightFieldDesc
{
    int rows = 0;
    int columns = 0;
    const uint32_t* samples = nullptr;
    float convexEdgeThreshold = 4.0F;
    uint32_t flags = 0;
};

// What GetPosesIfAwake answers for one actor.
struct PoseIfAwake
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf::identity;
    uint32_t bodyFlags = 0;
    bool awake = false;
};

struct Bounds
{
    Vector3f min;
    Vector3f max;
};

struct RayHit
{
    ShapeHandle shape;
    Vector3f point;
    Vector3f normal;
    float distance = 0.0F;
    // Triangle mesh shapes: the hit triangle's index in the cooked record and the hit's (u, v) within it,
    // point = c0 (1 - u - v) + c1 u + c2 v over the triangle's corners in their cooked order (reversed
    // for flipped normals). Zero for every other shape.
    uint32_t faceIndex = 0;
    float u = 0.0F;
    float v = 0.0F;
};
struct SweepHit
{
    ShapeHandle shape;
    Vector3f point;
    Vector3f normal;
    float fraction = 0.0F; // of the motion
};

enum ContactEvents : uint32_t
{
    kContactStartTouch = 2,
    kContactEndTouch = 4,
    kContactTouch = 8,
};
enum TriggerEvents : uint32_t
{
    kTriggerEnter = 1,
    kTriggerLeave = 2,
    kTriggerStay = 4,
};
// The events of a scene's last step (GetSceneEvents), as arrays: contact pairs with their points, trigger
// pairs and broken joints, each carrying the user data of the objects involved so that the reader needs
// nothing else of the kit. Contacts are reported for the pairs of actors whose actor groups' pair flags
// ask for the event; trigger events for every trigger shape. Pairs come in the order of their actors'
// handles (the lower first), trigger pairs in the order of (trigger, other) handles, joint breaks in the
// joints' order in the scene.
struct ContactPoint
{
    Vector3f point;
    Vector3f normal; // from the second actor towards the first
    float separation = 0.0F;
    ShapeHandle shapes[2];
    void* shapeUserData[2] = {nullptr, nullptr};
};
struct ContactPair
{
    ActorHandle actors[2];
    void* actorUserData[2] = {nullptr, nullptr};
    // The user data of each actor's first shape, null for an actor without shapes.
    void* firstShapeUserData[2] = {nullptr, nullptr};
    uint32_t events = 0; // ContactEvents
    Vector3f sumNormalForce = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f sumFrictionForce = Vector3f(0.0F, 0.0F, 0.0F);
    // Actor 0's linear velocity minus actor 1's as the step began, before its solver took any of it away
    // (a landing body's speed, not the rest it came to); a static actor counts as still.
    Vector3f relativeVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    // The pair's points: SceneEvents::points[firstPoint .. firstPoint + pointCount).
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
};
struct TriggerPair
{
    ShapeHandle trigger;
    ShapeHandle other;
    void* triggerUserData = nullptr;
    void* otherUserData = nullptr;
    uint32_t events = 0; // TriggerEvents
};
// A joint that broke in the step, under `breakForce`: its force (newtons) when that passed the joint's
// `maxForce`, else its torque about actor 0's anchor that passed `maxTorque`. It no longer acts and
// stays, broken, until released.
struct JointBreak
{
    JointHandle joint;
    void* userData = nullptr;
    float breakForce = 0.0F;
};
// Borrowed from the scene: valid until its next Simulate or its release. Main thread.
struct SceneEvents
{
    const ContactPair* pairs = nullptr;
    size_t pairCount = 0;
    const ContactPoint* points = nullptr;
    size_t pointCount = 0;
    const TriggerPair* triggers = nullptr;
    size_t triggerCount = 0;
    const JointBreak* jointBreaks = nullptr;
    size_t jointBreakCount = 0;
};
// Joints tie an actor to another actor or, through a null actor, to the world. Each frame is given in its
// actor's space (anchor, primary axis, normal; the third direction is axis x normal); the angles and
// motions are those of actor 0 relative to actor 1. The two actors of a joint never collide with each
// other. A joint whose force or torque passed its break limit in an internal step stops acting (state
// broken) and is among that step's events.

enum class JointType
{
    Revolute = 1, // turns about the axis; limits, motor and spring on that angle
    Distance = 6, // keeps the anchors between a minimum and a maximum distance
    D6 = 9,       // each linear and angular degree of freedom locked, limited or free, with drives
};
enum JointState
{
    kJointUnbound = 0,    // an actor of it was released
    kJointSimulating = 1,
    kJointBroken = 2,
};
enum RevoluteFlags : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
};
enum DistanceFlags : uint32_t
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4,
};
enum D6Motion
{
    kD6Locked = 0,
    kD6Limited = 1,
    kD6Free = 2,
};
enum D6DriveType
{
    kD6DrivePosition = 1,
    kD6DriveVelocity = 2,
};
// D6 flag: the slerp drive drives the orientation, one torque about the axis of the turn still to go
// (spring times its angle, damping times the difference to the target angular velocity, within the force
// limit), and the twist and swing drives do nothing.
constexpr uint32_t kD6SlerpDrive = 1;

// A hinge's limit: any angle (beyond half a turn too; the angle is followed through whole turns); a
// hardness h in (0, 1) makes the stop give way (its impulse h times a hard one's), 0 or 1 is hard.
struct JointLimitDesc
{
    float value = 0.0F; // radians
    float restitution = 0.0F;
    float hardness = 1.0F;
};
struct JointLimitPairDesc
{
    JointLimitDesc low;
    JointLimitDesc high;
};
struct JointMotorDesc
{
    float velTarget = 3.4028235e38F; // radians per second
    float maxForce = 0.0F;
    int freeSpin = 0;
};
struct SpringDesc
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetValue = 0.0F;
};
struct JointLimitSoftDesc
{
    float value = 0.0F; // radians for angles, distance for the linear limit
    float restitution = 0.0F;
    float spring = 0.0F;
    float damping = 0.0F;
};
struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low;
    JointLimitSoftDesc high;
};
struct JointDriveDesc
{
    int driveType = 0; // D6DriveType bits
    float spring = 0.0F;
    float damping = 0.0F;
    float forceLimit = 3.4028235e38F;
};

// The settings every joint shares; each kind's description derives from it and sets `type`.
struct JointDesc
{
    JointType type;
    ActorHandle actor[2];
    Vector3f localNormal[2] = {Vector3f(1.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)};
    Vector3f localAxis[2] = {Vector3f(0.0F, 0.0F, 1.0F), Vector3f(0.0F, 0.0F, 1.0F)};
    Vector3f localAnchor[2] = {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)};
    // Break limits; the largest float never breaks.
    float maxForce = 3.4028235e38F;
    float maxTorque = 3.4028235e38F;
    float solverExtrapolationFactor = 1.0F;
    int useAccelerationSpring = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    uint32_t jointFlags = 2;

protected:
    explicit JointDesc(JointType kind) : type(kind) {}
};
struct RevoluteJointDesc : JointDesc
{
    RevoluteJointDesc() : JointDesc(JointType::Revolute) {}
    JointLimitPairDesc limit;
    JointMotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1.0F;
    float projectionAngle = 0.0872F;
    uint32_t flags = 0; // RevoluteFlags
    int projectionMode = 0;
};
struct DistanceJointDesc : JointDesc
{
    DistanceJointDesc() : JointDesc(JointType::Distance) {}
    float maxDistance = 0.0F;
    float minDistance = 0.0F;
    SpringDesc spring;
    uint32_t flags = 0; // DistanceFlags
};
// Linear motions along the axis, the normal and the third direction; twist about the axis, swing 1 about
// the normal, swing 2 about the third direction. The limited linear motions together keep actor 1's anchor
// within `linearLimit` of actor 0's (a sphere for three). With linear motions locked and the angular ones
// limited (and no twist or swing drive) the swings share one elliptical cone of the two limits. Projection
// mode 1 puts the bodies back within the limits when their position strays beyond `projectionDistance` or
// their turn beyond `projectionAngle` (radians), mode 2 the position only; actor 0's body moves unless it
// cannot.
struct D6JointDesc : JointDesc
{
    D6JointDesc() : JointDesc(JointType::D6) {}
    int xMotion = kD6Free, yMotion = kD6Free, zMotion = kD6Free;
    int swing1Motion = kD6Free, swing2Motion = kD6Free, twistMotion = kD6Free;
    JointLimitSoftDesc linearLimit;
    JointLimitSoftDesc swing1Limit;
    JointLimitSoftDesc swing2Limit;
    JointLimitSoftPairDesc twistLimit;
    JointDriveDesc xDrive, yDrive, zDrive;
    JointDriveDesc swingDrive, twistDrive, slerpDrive;
    Vector3f drivePosition = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf driveOrientation = Quaternionf::identity;
    Vector3f driveLinearVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f driveAngularVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    int projectionMode = 0;
    float projectionDistance = 0.1F;
    float projectionAngle = 0.0872F;
    float gearRatio = 1.0F;
    uint32_t flags = 0; // kD6SlerpDrive
};

// Cloth: a sheet of particles (one per vertex of a cooked cloth mesh) joined along the triangles' edges,
// simulated with the scene it lives in; only scenes made with `softBodies` hold cloth. Positions are in the
// scene's space. After every step (and at creation) the kit writes the particles' positions and normals
// and the triangle list into the receive buffers of the cloth's description, never more entries than
// their room, and the counts it wrote. A tearable cloth (kClothTearable) splits a particle at a link
// stretched past the tear factor (length over rest length), its triangles ahead along the link going with
// the copy: the new particles come after the others, and the parent indices say which mesh vertex each
// particle stands for. A tearable attachment (kClothAttachmentTearable) holds its particles elastically,
// as hard as the attachment response, and lets go for good of one drawn off its point on the collider by
// more than (attachment tear factor - 1) times the mean rest length of the particle's links (at 1 or less,
// the least pull; NaN never); GetClothAttachmentCount counts the particles still held. A cloth whose
// free particles all stay slower than its sleep velocity for the default wake counter falls asleep, and
// wakes when an awake body's bounds reach its own, when a force pushes it or by WakeUpCloth; one put to
// sleep by PutClothToSleep stays asleep until WakeUpCloth.
// The largest cloth thickness the kit simulates; a larger one is taken as this.
constexpr float kLargestClothThickness = 100.0F;
enum ClothFlags : uint32_t
{
    kClothPressure = 1,
    kClothStatic = 2, // not simulated
    kClothDisableCollision = 4,
    kClothSelfCollision = 8,
    kClothGravity = 32,
    kClothBending = 64,
    kClothDamping = 256,
    kClothCollisionTwoWay = 512, // contacts also push the bodies
    kClothTearable = 4096,
};
enum ClothAttachmentFlags : uint32_t
{
    kClothAttachmentTwoWay = 1,
    kClothAttachmentTearable = 2,
};
enum ClothMeshFlags : uint32_t
{
    kClothMesh16BitIndices = 2, // as kMesh16BitIndices
    kClothMeshTearable = 256,
};

// Where the kit writes a cloth's particles; the buffers stay the caller's and must outlive the cloth.
struct ClothReceiveBuffers
{
    Vector3f* positions = nullptr;
    Vector3f* normals = nullptr; // may be null
    uint32_t maxVertices = 0;
    uint32_t* numVerticesWritten = nullptr;
    uint16_t* indices = nullptr;
    uint32_t maxIndices = 0;
    uint32_t* numIndicesWritten = nullptr;
    // Of every particle written, the mesh vertex it stands for (itself unless torn off another).
    uint16_t* parentIndices = nullptr;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesWritten = nullptr;
};
struct ClothDesc
{
    ClothMeshHandle mesh;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf::identity;
    float thickness = 0.01F; // collision margin, at most kLargestClothThickness
    float selfCollisionThickness = 0.2F;
    float density = 1.0F; // mass per unit of area
    float bendingStiffness = 1.0F;
    float stretchingStiffness = 1.0F;
    float dampingCoefficient = 0.5F;
    float friction = 0.5F;
    float pressure = 1.0F;
    float tearFactor = 1.5F;
    float collisionResponseCoefficient = 0.2F;
    float attachmentResponseCoefficient = 0.2F;
    float attachmentTearFactor = 1.5F;
    // Negative: the kit's DefaultSleepLinVelSquared parameter's root.
    float sleepLinearVelocity = -1.0F;
    uint32_t flags = kClothGravity;
    uint16_t collisionGroup = 0;
    void* userData = nullptr;
    ClothReceiveBuffers meshData;
};
// The per-particle limits of a cloth bound to an animated surface (SetClothConstrainCoefficients), applied
// after every step: a particle stays within maxDistance of its constrain position moved along its
// constrain normal by maxDistanceBias × maxDistance, and outside the sphere of collisionSphereRadius whose
// surface lies collisionSphereDistance behind the constrain position (against the normal).
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05F;
    float maxDistanceBias = 0.0F;
    float collisionSphereRadius = 0.5F;
    float collisionSphereDistance = 0.0F;
};

// The byte stream through which cooked meshes pass between cooking and mesh creation. Values are read and
// stored in the machine's byte order.
class Stream
{
public:
    virtual ~Stream() = default;
    virtual uint8_t readByte() = 0;
    virtual uint16_t readWord() = 0;
    virtual uint32_t readDword() = 0;
    virtual float readFloat() = 0;
    virtual double readDouble() = 0;
    virtual void readBuffer(void* destination, uint32_t size) = 0;
    virtual Stream& storeByte(uint8_t value) = 0;
    virtual Stream& storeWord(uint16_t value) = 0;
    virtual Stream& storeDword(uint32_t value) = 0;
    virtual Stream& storeFloat(float value) = 0;
    virtual Stream& storeDouble(double value) = 0;
    virtual Stream& storeBuffer(const void* source, uint32_t size) = 0;
};

// Cooking: the kit's own record of a mesh, written into a stream and read back by CreateTriangleMesh or
// CreateConvexMesh. Cooking touches no kit object and may run on any thread.
enum MeshCookingFlags : uint32_t
{
    kMeshFlipNormals = 1,
    kMesh16BitIndices = 2,
    kMeshComputeConvex = 4,
};
struct TriangleMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
    float convexEdgeThreshold = 0.001F;
};
struct ConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    uint32_t numTriangles = 0;
    uint32_t triangleStrideBytes = 0;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};
// False, having written nothing usable, for no vertices, no triangles, an index past the vertices, a
// vertex that is not finite, or (convex) points without a hull of volume.
bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream);
// A cloth mesh is described as a triangle mesh, with ClothMeshFlags.
typedef TriangleMeshDesc ClothMeshDesc;
// Writes a cloth mesh record (CookedMesh.h); false as CookTriangleMesh.
bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream);
bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream);

class PhysicsKit
{
public:
    virtual ~PhysicsKit() = default;

    // The lock every call takes. A thread that reads the engine objects a kit object's user data points
    // at holds it around the read and the call that found the object: the main thread releases the kit
    // object (under the lock) before it frees the engine object. Recursive.
    virtual void Lock() const = 0;
    virtual void Unlock() const = 0;

    virtual void SetParameter(Parameter parameter, float value) = 0;
    virtual float GetParameter(Parameter parameter) const = 0;

    // Scenes. A new scene holds material 0 (the default material of shapes without one).
    virtual SceneHandle CreateScene(const SceneDesc& desc) = 0;
    // Releases the scene with everything in it; the report object stays the caller's.
    virtual void ReleaseScene(SceneHandle scene) = 0;
    virtual void SetGravity(SceneHandle scene, const Vector3f& gravity) = 0;
    virtual Vector3f GetGravity(SceneHandle scene) const = 0;
    virtual void SetTiming(SceneHandle scene, float maxTimestep, int maxIterations, bool fixedTimestep) = 0;
    // One step of exactly `seconds`, its events included; 0 moves nothing but still finds the contacts and
    // trigger overlaps of the current poses and their events.
    virtual void Simulate(SceneHandle scene, float seconds) = 0;
    // The events of the scene's last Simulate; empty for a stale handle.
    virtual SceneEvents GetSceneEvents(SceneHandle scene) const = 0;
    // Whether shapes of the two groups (0..31) collide; every pair does at creation.
    virtual void SetGroupCollisionFlag(SceneHandle scene, int group1, int group2, bool collide) = 0;
    virtual bool GetGroupCollisionFlag(SceneHandle scene, int group1, int group2) const = 0;
    // The contact events (ContactEvents) reported between actors of the two actor groups.
    virtual void SetActorGroupPairFlags(SceneHandle scene, int group1, int group2, uint32_t events) = 0;
    virtual uint32_t GetActorGroupPairFlags(SceneHandle scene, int group1, int group2) const = 0;
    // Stops (or restarts) collisions between two actors or two shapes.
    virtual void SetActorPairIgnored(ActorHandle a, ActorHandle b, bool ignore) = 0;
    virtual void SetShapePairIgnored(ShapeHandle a, ShapeHandle b, bool ignore) = 0;
    virtual int GetActorCount(SceneHandle scene) const = 0;
    virtual int GetDynamicActorCount(SceneHandle scene) const = 0;
    virtual int GetStaticShapeCount(SceneHandle scene) const = 0;
    virtual int GetJointCount(SceneHandle scene) const = 0;
    virtual int GetClothCount(SceneHandle scene) const = 0;
    virtual std::vector<ActorHandle> GetActors(SceneHandle scene) const = 0;

    // Materials of a scene, also named by their 16-bit index.
    virtual MaterialHandle CreateMaterial(SceneHandle scene, const MaterialDesc& desc) = 0;
    virtual void ReleaseMaterial(MaterialHandle material) = 0;
    virtual uint16_t GetMaterialIndex(MaterialHandle material) const = 0; // 0xFFFF for a stale handle
    virtual MaterialHandle GetMaterialFromIndex(SceneHandle scene, uint16_t index) const = 0;
    virtual bool GetMaterialDesc(MaterialHandle material, MaterialDesc& desc) const = 0;
    virtual void SetMaterialDesc(MaterialHandle material, const MaterialDesc& desc) = 0;

    // Actors.
    virtual ActorHandle CreateActor(SceneHandle scene, const ActorDesc& desc) = 0;
    // Releases the actor and its shapes.
    virtual void ReleaseActor(ActorHandle actor) = 0;
    virtual SceneHandle GetActorScene(ActorHandle actor) const = 0;
    virtual bool IsDynamic(ActorHandle actor) const = 0;
    // The whole state of a dynamic actor's body: mass, damping, velocities, flags, sleep state.
    virtual bool SaveBodyToDesc(ActorHandle actor, BodyDesc& desc) const = 0;
    virtual void* GetUserData(ActorHandle actor) const = 0;
    virtual void SetUserData(ActorHandle actor, void* userData) = 0;
    virtual uint32_t GetActorFlags(ActorHandle actor) const = 0;
    virtual void SetActorFlags(ActorHandle actor, uint32_t flags) = 0;
    virtual uint32_t GetBodyFlags(ActorHandle actor) const = 0;
    virtual void SetBodyFlags(ActorHandle actor, uint32_t flags) = 0;
    virtual uint16_t GetActorGroup(ActorHandle actor) const = 0;
    virtual void SetActorGroup(ActorHandle actor, uint16_t group) = 0;

    virtual float GetMass(ActorHandle actor) const = 0;
    virtual void SetMass(ActorHandle actor, float mass) = 0;
    virtual Vector3f GetMassSpaceInertia(ActorHandle actor) const = 0;
    virtual void SetMassSpaceInertia(ActorHandle actor, const Vector3f& inertia) = 0;
    virtual Vector3f GetCenterOfMassLocal(ActorHandle actor) const = 0;
    virtual void SetCenterOfMassLocal(ActorHandle actor, const Vector3f& position) = 0;
    virtual Quaternionf GetMassFrameRotation(ActorHandle actor) const = 0;
    virtual void SetMassFrameRotation(ActorHandle actor, const Quaternionf& rotation) = 0;
    virtual Vector3f GetCenterOfMassGlobal(ActorHandle actor) const = 0;
    // Centre of mass, inertia and mass from the non-trigger shapes: with density > 0 the mass follows from
    // the volumes, else the shapes share `totalMass` by volume.
    virtual void UpdateMassFromShapes(ActorHandle actor, float density, float totalMass) = 0;

    virtual float GetLinearDamping(ActorHandle actor) const = 0;
    virtual void SetLinearDamping(ActorHandle actor, float damping) = 0;
    virtual float GetAngularDamping(ActorHandle actor) const = 0;
    virtual void SetAngularDamping(ActorHandle actor, float damping) = 0;
    virtual float GetMaxAngularVelocity(ActorHandle actor) const = 0;
    virtual void SetMaxAngularVelocity(ActorHandle actor, float radiansPerSecond) = 0;
    virtual float GetSleepLinearVelocity(ActorHandle actor) const = 0;
    virtual void SetSleepLinearVelocity(ActorHandle actor, float velocity) = 0;
    virtual float GetSleepAngularVelocity(ActorHandle actor) const = 0;
    virtual void SetSleepAngularVelocity(ActorHandle actor, float velocity) = 0;
    // The body's solver iteration count (1 to 255): its island is solved with the largest count of its
    // bodies, a joint with the larger of its two bodies', each count as Bullet's iterations at the ratio of
    // the defaults (the engine's 6 is Bullet's 10).
    virtual int GetSolverIterationCount(ActorHandle actor) const = 0;
    virtual void SetSolverIterationCount(ActorHandle actor, int count) = 0;

    virtual Vector3f GetGlobalPosition(ActorHandle actor) const = 0;
    virtual Quaternionf GetGlobalRotation(ActorHandle actor) const = 0;
    // For writing poses back after a step, in one call: false, and nothing written, while the actor
    // sleeps (IsSleeping); else its GetGlobalPosition, GetGlobalRotation and GetBodyFlags.
    virtual bool GetPoseIfAwake(ActorHandle actor, Vector3f& position, Quaternionf& rotation, uint32_t& bodyFlags) const = 0;
    // GetPoseIfAwake of `count` actors in one call, poses[i] for actors[i] (its pose and flags untouched
    // while it sleeps): the kit looks the bodies up side by side rather than one call apart.
    virtual void GetPosesIfAwake(const ActorHandle* actors, size_t count, PoseIfAwake* poses) const = 0;
    virtual void SetGlobalPosition(ActorHandle actor, const Vector3f& position) = 0;
    virtual void SetGlobalRotation(ActorHandle actor, const Quaternionf& rotation) = 0;
    // The kinematic target the next step moves a kinematic actor to.
    virtual void MoveGlobalPosition(ActorHandle actor, const Vector3f& position) = 0;
    virtual void MoveGlobalRotation(ActorHandle actor, const Quaternionf& rotation) = 0;

    virtual Vector3f GetLinearVelocity(ActorHandle actor) const = 0;
    virtual void SetLinearVelocity(ActorHandle actor, const Vector3f& velocity) = 0;
    virtual Vector3f GetAngularVelocity(ActorHandle actor) const = 0;
    virtual void SetAngularVelocity(ActorHandle actor, const Vector3f& velocity) = 0;
    virtual Vector3f GetPointVelocity(ActorHandle actor, const Vector3f& worldPoint) const = 0;

    // Forces in world space or the actor's space (local); modes are ForceMode.
    virtual void AddForce(ActorHandle actor, const Vector3f& force, int mode, bool wakeUp) = 0;
    virtual void AddLocalForce(ActorHandle actor, const Vector3f& force, int mode, bool wakeUp) = 0;
    virtual void AddTorque(ActorHandle actor, const Vector3f& torque, int mode, bool wakeUp) = 0;
    virtual void AddLocalTorque(ActorHandle actor, const Vector3f& torque, int mode, bool wakeUp) = 0;
    virtual void AddForceAtPosition(ActorHandle actor, const Vector3f& force, const Vector3f& worldPoint, int mode, bool wakeUp) = 0;

    virtual bool IsSleeping(ActorHandle actor) const = 0;
    virtual void PutToSleep(ActorHandle actor) = 0;
    // Keeps the body awake for at least `wakeCounter` seconds.
    virtual void WakeUp(ActorHandle actor, float wakeCounter) = 0;

    // Joints. CreateJoint refuses (null) a description whose actors are equal (two nulls included),
    // stale, in another scene or of another kind of scene object, or whose frames are not finite.
    virtual JointHandle CreateJoint(SceneHandle scene, const JointDesc& desc) = 0;
    virtual void ReleaseJoint(JointHandle joint) = 0;
    virtual int GetJointState(JointHandle joint) const = 0; // JointState; unbound for a stale handle
    // The joint's whole description, false when `desc` is of another kind or the handle is stale.
    virtual bool SaveJointToDesc(JointHandle joint, JointDesc& desc) const = 0;
    // Applies a description of the joint's kind: actors, frames, limits, drives, break limits. One that
    // CreateJoint would refuse changes nothing; a broken joint stays broken.
    virtual void LoadJointFromDesc(JointHandle joint, const JointDesc& desc) = 0;
    virtual void SetJointBreakable(JointHandle joint, float maxForce, float maxTorque) = 0;
    // Revolute joints: flags (RevoluteFlags), the limit pair, motor and spring, the angle (radians) and
    // its speed; distance joints answer their DistanceFlags and D6 joints their flags to GetJointFlags.
    virtual uint32_t GetJointFlags(JointHandle joint) const = 0;
    virtual void SetJointFlags(JointHandle joint, uint32_t flags) = 0;
    virtual void SetRevoluteLimits(JointHandle joint, const JointLimitPairDesc& limits) = 0;
    virtual void SetRevoluteMotor(JointHandle joint, const JointMotorDesc& motor) = 0;
    virtual void SetRevoluteSpring(JointHandle joint, const SpringDesc& spring) = 0;
    // A limited hinge's angle counts whole turns; an unlimited one's lies in (-pi, pi].
    virtual float GetRevoluteAngle(JointHandle joint) const = 0;
    virtual float GetRevoluteVelocity(JointHandle joint) const = 0;
    // D6 joints: the drives' targets.
    virtual void SetDrivePosition(JointHandle joint, const Vector3f& position) = 0;
    virtual void SetDriveOrientation(JointHandle joint, const Quaternionf& orientation) = 0;
    virtual void SetDriveLinearVelocity(JointHandle joint, const Vector3f& velocity) = 0;
    virtual void SetDriveAngularVelocity(JointHandle joint, const Vector3f& velocity) = 0;

    // Shapes; a static actor's shapes are static shapes. A description with non-finite or negative
    // geometry, or a non-finite pose, is refused: CreateShape answers null and SetShapeDesc does nothing.
    virtual bool IsValidShapeDesc(const ShapeDesc& desc) const = 0;
    virtual ShapeHandle CreateShape(ActorHandle actor, const ShapeDesc& desc) = 0;
    virtual void ReleaseShape(ShapeHandle shape) = 0;
    virtual std::vector<ShapeHandle> GetShapes(ActorHandle actor) const = 0;
    virtual ActorHandle GetShapeActor(ShapeHandle shape) const = 0;
    virtual bool GetShapeDesc(ShapeHandle shape, ShapeDesc& desc) const = 0;
    // Changes a live shape to the description (type, geometry, local pose, group, material, flags, user
    // data), keeping its handle; the body's mass is not recomputed.
    virtual void SetShapeDesc(ShapeHandle shape, const ShapeDesc& desc) = 0;
    virtual void* GetShapeUserData(ShapeHandle shape) const = 0;
    virtual Bounds GetShapeWorldBounds(ShapeHandle shape) const = 0;
    // Solid boxes, spheres and capsules of the same geometry (type and size) share one library shape,
    // which a shape leaves when its geometry changes: the number of those held now, in every scene.
    virtual int GetSharedShapeCount() const = 0;
    // The first hit of a ray against this one shape (any flags), within maxDistance along the unit
    // direction; false when it misses. A ray that starts inside the shape misses it.
    virtual bool RaycastShape(ShapeHandle shape, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                              RayHit& hit) const = 0;

    // Queries of a scene against shapes whose group is in `groupMask` (bit n: group n). Distances are
    // along the caller's direction; rays of any length hit.
    virtual std::vector<RayHit> Raycast(SceneHandle scene, const Vector3f& origin, const Vector3f& direction,
                                            float maxDistance, uint32_t groupMask, bool closestOnly,
                                            bool hitTriggers) const = 0;
    virtual std::vector<ShapeHandle> OverlapSphere(SceneHandle scene, const Vector3f& center, float radius,
                                                   uint32_t groupMask, bool hitTriggers) const = 0;
    // The capsule of the given radius around the segment from start to end.
    virtual std::vector<ShapeHandle> OverlapCapsule(SceneHandle scene, const Vector3f& start, const Vector3f& end, float radius,
                                                    uint32_t groupMask, bool hitTriggers) const = 0;
    // That capsule swept along `motion`, against every non-trigger shape; hits by fraction, nearest
    // first, at most maxHits.
    virtual std::vector<SweepHit> SweepCapsule(SceneHandle scene, const Vector3f& start, const Vector3f& end, float radius,
                                               const Vector3f& motion, uint32_t groupMask, int maxHits) const = 0;
    // Shapes whose world bounds overlap the box.
    virtual std::vector<ShapeHandle> OverlapBounds(SceneHandle scene, const Bounds& bounds, uint32_t groupMask,
                                                   bool staticOnly) const = 0;
    virtual std::vector<SweepHit> SweepSphere(SceneHandle scene, const Vector3f& center, float radius,
                                              const Vector3f& motion, uint32_t groupMask, bool closestOnly) const = 0;
    // Sweeps every non-trigger shape of the actor along `motion`, against everything but the actor itself;
    // hits by fraction, nearest first, at most maxHits.
    virtual std::vector<SweepHit> LinearSweep(ActorHandle actor, const Vector3f& motion, int maxHits) const = 0;

    // Cooked meshes, read from the stream's read position; null when the bytes are not a cooked record.
    // A mesh released while shapes use it lives on until the last of them goes.
    virtual TriangleMeshHandle CreateTriangleMesh(Stream& stream) = 0;
    virtual ConvexMeshHandle CreateConvexMesh(Stream& stream) = 0;
    virtual void ReleaseTriangleMesh(TriangleMeshHandle mesh) = 0;
    virtual void ReleaseConvexMesh(ConvexMeshHandle mesh) = 0;
    // Meshes made and not yet released.
    virtual int GetTriangleMeshCount() const = 0;
    virtual int GetConvexMeshCount() const = 0;
    // The enclosed volume of a convex mesh, 0 for a stale handle.
    virtual float GetConvexMeshVolume(ConvexMeshHandle mesh) const = 0;

    // Height fields; null for a desc without samples or with fewer than 2 rows or columns. Loading a new
    // desc or updating a block changes every shape on the field; a block is countX × countZ samples from
    // (x, z), x then z, `stride` bytes between rows. A field released while shapes use it lives on until
    // the last of them goes.
    virtual HeightFieldHandle CreateHeightField(const HeightFieldDesc&) { return HeightFieldHandle{}; }
    virtual bool LoadHeightFieldFromDesc(HeightFieldHandle, const HeightFieldDesc&) { return false; }
    virtual bool UpdateHeightFieldBlock(HeightFieldHandle, int, int, int, int, int, const uint32_t*) { return false; }
    virtual void ReleaseHeightField(HeightFieldHandle) {}
    virtual int GetHeightFieldCount() const { return 0; }
    // Cloth meshes, from a CookClothMesh record; null when the bytes are not one. A mesh released while a
    // cloth uses it lives on until the cloth goes.
    virtual ClothMeshHandle CreateClothMesh(Stream& stream) = 0;
    virtual void ReleaseClothMesh(ClothMeshHandle mesh) = 0;
    virtual int GetClothMeshCount() const = 0;
    // Cloths. CreateCloth refuses (null) a stale mesh, a scene without soft bodies or receive buffers
    // without room for the mesh's particles and indices.
    virtual ClothHandle CreateCloth(SceneHandle scene, const ClothDesc& desc) = 0;
    virtual void ReleaseCloth(ClothHandle cloth) = 0;
    virtual std::vector<ClothHandle> GetCloths(SceneHandle scene) const = 0;
    // The particles of every cloth of the scene.
    virtual int GetClothParticleCount(SceneHandle scene) const = 0;
    virtual ClothMeshHandle GetClothMesh(ClothHandle cloth) const = 0;
    virtual void* GetClothUserData(ClothHandle cloth) const = 0;
    // The description's values as the cloth holds them (receive buffers included); false when stale.
    virtual bool SaveClothToDesc(ClothHandle cloth, ClothDesc& desc) const = 0;
    virtual uint32_t GetClothFlags(ClothHandle cloth) const = 0;
    virtual void SetClothFlags(ClothHandle cloth, uint32_t flags) = 0;
    virtual void SetClothBendingStiffness(ClothHandle cloth, float stiffness) = 0;
    virtual void SetClothStretchingStiffness(ClothHandle cloth, float stiffness) = 0;
    virtual void SetClothDampingCoefficient(ClothHandle cloth, float damping) = 0;
    virtual void SetClothThickness(ClothHandle cloth, float thickness) = 0;
    virtual void SetClothSelfCollisionThickness(ClothHandle cloth, float thickness) = 0;
    virtual void SetClothFriction(ClothHandle cloth, float friction) = 0;
    virtual void SetClothPressure(ClothHandle cloth, float pressure) = 0;
    virtual float GetClothDensity(ClothHandle cloth) const = 0;
    virtual void SetClothTearFactor(ClothHandle cloth, float factor) = 0;
    virtual void SetClothAttachmentTearFactor(ClothHandle cloth, float factor) = 0;
    virtual void SetClothCollisionResponseCoefficient(ClothHandle cloth, float coefficient) = 0;
    virtual void SetClothAttachmentResponseCoefficient(ClothHandle cloth, float coefficient) = 0;
    // Added to every particle's acceleration at each step, gravity aside.
    virtual void SetClothExternalAcceleration(ClothHandle cloth, const Vector3f& acceleration) = 0;
    virtual Vector3f GetClothExternalAcceleration(ClothHandle cloth) const = 0;
    virtual bool IsClothSleeping(ClothHandle cloth) const = 0;
    virtual void PutClothToSleep(ClothHandle cloth) = 0;
    virtual void WakeUpCloth(ClothHandle cloth, float wakeCounter) = 0;
    // The force (ForceMode) on every particle within `radius` of the position.
    virtual void AddClothDirectedForceAtPos(ClothHandle cloth, const Vector3f& position, const Vector3f& force, float radius,
                                            int mode) = 0;
    // Anchors the particles inside the shape to its actor (ClothAttachmentFlags; two-way also pulls the
    // body); a shape without solid geometry anchors nothing.
    virtual void AttachClothToShape(ClothHandle cloth, ShapeHandle shape, uint32_t flags) = 0;
    virtual void DetachClothFromShape(ClothHandle cloth, ShapeHandle shape) = 0;
    virtual int GetClothAttachmentCount(ClothHandle cloth) const = 0;
    // Bound cloth: per-particle limits and their targets, strided arrays of the cloth's particle count.
    virtual void SetClothConstrainCoefficients(ClothHandle cloth, const ClothConstrainCoefficients* coefficients, uint32_t strideBytes) = 0;
    virtual void SetClothPositions(ClothHandle cloth, const void* positions, uint32_t strideBytes) = 0;
    virtual void SetClothConstrainPositions(ClothHandle cloth, const void* positions, uint32_t strideBytes) = 0;
    virtual void SetClothConstrainNormals(ClothHandle cloth, const void* normals, uint32_t strideBytes) = 0;

    // Wheels: the contact of the last step (false when touching nothing) and the axle's angular speed in
    // radians per second.
    virtual bool GetWheelContact(ShapeHandle wheel, WheelContact& contact) const = 0;
    virtual float GetWheelAxleSpeed(ShapeHandle wheel) const = 0;
};

// Makes the kit; null when it cannot start (then the engine runs without physics). Only one at a time.
PhysicsKit* CreatePhysicsKit();
void ReleasePhysicsKit(PhysicsKit* kit);
// The kit that exists, null when none.
PhysicsKit* GetCurrentPhysicsKit();
// Makes CreatePhysicsKit fail (or succeed again), for tests of the engine without physics.
void SetPhysicsKitCreationFailsForTesting(bool fails);
} // namespace physkit
