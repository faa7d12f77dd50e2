#pragma once
// The persistent class IDs of every engine class. They are stored in serialized files and never change.
// Each entry: class ID, registered name, base class ID (-1: none), abstract.

#define NERIN_CLASS_TABLE(DO) \
    DO(0, Object, -1, true) \
    DO(1, GameObject, 18, false) \
    DO(2, Component, 18, false) \
    DO(3, LevelGameManager, 9, true) \
    DO(4, Transform, 2, false) \
    DO(5, TimeManager, 6, false) \
    DO(6, GlobalGameManager, 9, true) \
    DO(8, Behaviour, 2, true) \
    DO(9, GameManager, 0, true) \
    DO(11, AudioManager, 6, false) \
    DO(12, ParticleAnimator, 2, false) \
    DO(13, InputManager, 6, false) \
    DO(15, EllipsoidParticleEmitter, 88, false) \
    DO(17, Pipeline, 2, false) \
    DO(18, EditorExtension, 0, false) \
    DO(20, Camera, 8, false) \
    DO(21, Material, 130, false) \
    DO(23, MeshRenderer, 25, false) \
    DO(25, Renderer, 2, true) \
    DO(26, ParticleRenderer, 25, false) \
    DO(27, Texture, 130, true) \
    DO(28, Texture2D, 27, false) \
    DO(29, SceneSettings, 3, false) \
    DO(30, GraphicsSettings, 6, false) \
    DO(33, MeshFilter, 2, false) \
    DO(41, OcclusionPortal, 2, false) \
    DO(43, Mesh, 130, false) \
    DO(45, Skybox, 8, false) \
    DO(47, QualitySettings, 6, false) \
    DO(48, Shader, 49, false) \
    DO(49, TextAsset, 130, false) \
    DO(54, Rigidbody, 2, false) \
    DO(55, PhysicsManager, 6, false) \
    DO(56, Collider, 2, true) \
    DO(57, Joint, 2, true) \
    DO(59, HingeJoint, 57, false) \
    DO(64, MeshCollider, 56, false) \
    DO(65, BoxCollider, 56, false) \
    DO(71, AnimationManager, 6, false) \
    DO(72, ComputeShader, 130, false) \
    DO(74, AnimationClip, 207, false) \
    DO(75, ConstantForce, 8, false) \
    DO(76, WorldParticleCollider, 2, false) \
    DO(78, TagManager, 6, false) \
    DO(81, AudioListener, 180, false) \
    DO(82, AudioSource, 180, false) \
    DO(83, AudioClip, 130, false) \
    DO(84, RenderTexture, 27, false) \
    DO(87, MeshParticleEmitter, 88, false) \
    DO(88, ParticleEmitter, 2, true) \
    DO(89, Cubemap, 28, false) \
    DO(90, Avatar, 130, false) \
    DO(91, AnimatorController, 93, false) \
    DO(92, GUILayer, 8, false) \
    DO(93, RuntimeAnimatorController, 130, false) \
    DO(94, ScriptMapper, 6, false) \
    DO(95, Animator, 8, false) \
    DO(96, TrailRenderer, 25, false) \
    DO(98, DelayedCallManager, 6, false) \
    DO(102, TextMesh, 2, false) \
    DO(104, RenderSettings, 3, false) \
    DO(108, Light, 8, false) \
    DO(109, CGProgram, 49, false) \
    DO(111, Animation, 8, false) \
    DO(114, RiduRerereviz, 8, false) \
    DO(115, MonoScript, 49, false) \
    DO(116, MonoManager, 6, false) \
    DO(117, Texture3D, 27, false) \
    DO(119, Projector, 8, false) \
    DO(120, LineRenderer, 25, false) \
    DO(121, Flare, 130, false) \
    DO(122, Halo, 8, false) \
    DO(123, LensFlare, 8, false) \
    DO(124, FlareLayer, 8, false) \
    DO(125, HaloLayer, 8, false) \
    DO(126, NavMeshLayers, 6, false) \
    DO(127, HaloManager, 3, false) \
    DO(128, Font, 130, false) \
    DO(129, PlayerSettings, 6, false) \
    DO(130, NamedObject, 18, true) \
    DO(131, GUITexture, 133, false) \
    DO(132, GUIText, 133, false) \
    DO(133, GUIElement, 8, true) \
    DO(134, PhysicMaterial, 130, false) \
    DO(135, SphereCollider, 56, false) \
    DO(136, CapsuleCollider, 56, false) \
    DO(137, SkinnedMeshRenderer, 25, false) \
    DO(138, FixedJoint, 57, false) \
    DO(140, RaycastCollider, 56, false) \
    DO(141, BuildSettings, 6, false) \
    DO(142, AssetBundle, 130, false) \
    DO(143, CharacterController, 56, false) \
    DO(144, CharacterJoint, 57, false) \
    DO(145, SpringJoint, 57, false) \
    DO(146, WheelCollider, 56, false) \
    DO(147, ResourceManager, 6, false) \
    DO(148, NetworkView, 8, false) \
    DO(149, NetworkManager, 6, false) \
    DO(150, PreloadData, 130, false) \
    DO(152, MovieTexture, 27, false) \
    DO(153, ConfigurableJoint, 57, false) \
    DO(154, TerrainCollider, 56, false) \
    DO(155, MasterServerInterface, 6, false) \
    DO(156, TerrainData, 130, false) \
    DO(157, LightmapSettings, 3, false) \
    DO(158, WebCamTexture, 27, false) \
    DO(160, InteractiveCloth, 183, false) \
    DO(161, ClothRenderer, 25, false) \
    DO(163, SkinnedCloth, 183, false) \
    DO(164, AudioReverbFilter, 181, false) \
    DO(165, AudioHighPassFilter, 181, false) \
    DO(166, AudioChorusFilter, 181, false) \
    DO(167, AudioReverbZone, 8, false) \
    DO(168, AudioEchoFilter, 181, false) \
    DO(169, AudioLowPassFilter, 181, false) \
    DO(170, AudioDistortionFilter, 181, false) \
    DO(180, AudioBehaviour, 8, true) \
    DO(181, AudioFilter, 8, true) \
    DO(182, WindZone, 8, false) \
    DO(183, Cloth, 8, true) \
    DO(184, SubstanceArchive, 130, false) \
    DO(185, ProceduralMaterial, 21, false) \
    DO(186, ProceduralTexture, 27, false) \
    DO(191, OffMeshLink, 2, false) \
    DO(192, OcclusionArea, 2, false) \
    DO(193, Tree, 2, false) \
    DO(194, NavMesh, 130, false) \
    DO(195, NavMeshAgent, 8, false) \
    DO(196, NavMeshSettings, 3, false) \
    DO(197, LightProbes, 130, false) \
    DO(198, ParticleSystem, 2, false) \
    DO(199, ParticleSystemRenderer, 25, false) \
    DO(205, LODGroup, 2, false) \
    DO(207, Motion, 130, true) \
    DO(208, NavMeshObstacle, 8, false) \
    DO(220, LightProbeGroup, 8, false)

enum ClassIDType : int
{
#define NERIN_DECLARE_CLASS_ID(id, name, base, isAbstract) CLASS_##name = id,
    NERIN_CLASS_TABLE(NERIN_DECLARE_CLASS_ID)
#undef NERIN_DECLARE_CLASS_ID
    CLASS_Undefined = -1
};

// All class IDs are below this bound; the is-derived-from table covers kMaxClassID x kMaxClassID pairs.
enum { kMaxClassID = 221, kRegisteredClassCount = 136 };

#define ClassID(name) CLASS_##name
