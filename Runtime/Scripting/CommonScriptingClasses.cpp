#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
enum Requirement { kRequired, kOptional, kSilent };

ScriptingClassPtr Type(ScriptingTypeRegistry& types, const char* nameSpace, const char* name, Requirement requirement)
{
    ScriptingClassPtr klass = types.GetType(nameSpace, name);
    if (klass == nullptr && requirement == kRequired)
        ErrorString(std::string("Unable to find type ") + nameSpace + "." + name);
    return klass;
}

ScriptingMethodPtr Method(ScriptingMethodRegistry& methods, const char* nameSpace, const char* className,
                          const char* methodName, Requirement requirement)
{
    ScriptingMethodPtr method = methods.GetMethod(nameSpace, className, methodName, kScriptingMethodAny);
    if (method == nullptr && requirement == kRequired)
        ErrorString(std::string("Unable to find method ") + methodName + " in " + className);
    return method;
}
}

void FillCommonScriptingClasses(CommonScriptingClasses& c)
{
    ScriptingManager& manager = GetScriptingManager();
    ScriptingTypeRegistry& types = manager.GetScriptingTypeRegistry();
    ScriptingMethodRegistry& methods = manager.GetScriptingMethodRegistry();
    MonoManager* monoManager = GetMonoManagerPtr();

    c.riduRerereviz = Type(types, "NerinEngine", "RiduRerereviz", kRequired);
    c.component = Type(types, "NerinEngine", "Component", kRequired);
    c.scriptableObject = Type(types, "NerinEngine", "ScriptableObject", kRequired);
    c.vector2 = Type(types, "NerinEngine", "Vector2", kRequired);
    c.vector3 = Type(types, "NerinEngine", "Vector3", kRequired);
    c.vector4 = Type(types, "NerinEngine", "Vector4", kRequired);
    c.rect = Type(types, "NerinEngine", "Rect", kRequired);
    c.rectOffset = Type(types, "NerinEngine", "RectOffset", kRequired);
    c.quaternion = Type(types, "NerinEngine", "Quaternion", kRequired);
    c.matrix4x4 = Type(types, "NerinEngine", "Matrix4x4", kRequired);
    c.bounds = Type(types, "NerinEngine", "Bounds", kRequired);
    c.resolution = Type(types, "NerinEngine", "Resolution", kRequired);
    c.particle = Type(types, "NerinEngine", "Particle", kRequired);
    c.color = Type(types, "NerinEngine", "Color", kRequired);
    c.color32 = Type(types, "NerinEngine", "Color32", kRequired);
    c.raycastHit = Type(types, "NerinEngine", "RaycastHit", kOptional);
    c.raycastHit2D = Type(types, "NerinEngine", "RaycastHit2D", kOptional);
    c.animationState = Type(types, "NerinEngine", "AnimationState", kOptional);
    c.collider = Type(types, "NerinEngine", "Collider", kOptional);
    c.camera = Type(types, "NerinEngine", "Camera", kRequired);
    c.renderTexture = Type(types, "NerinEngine", "RenderTexture", kRequired);
    c.layerMask = Type(types, "NerinEngine", "LayerMask", kRequired);
    c.serializeField = Type(types, "NerinEngine", "SerializeField", kRequired);
    c.enumClass = mono_get_enum_class();
    c.iEnumerator = Type(types, "System.Collections", "IEnumerator", kSilent);
    c.systemObject = Type(types, "System", "Object", kSilent);
    c.uInt16 = Type(types, "System", "UInt16", kSilent);
    c.uInt32 = Type(types, "System", "UInt32", kSilent);
    c.int16 = Type(types, "System", "Int16", kSilent);
    c.multicastDelegate = Type(types, "System", "MulticastDelegate", kSilent);
    c.byteClass = Type(types, "System", "Byte", kSilent);
    c.int_32 = Type(types, "System", "Int32", kSilent);
    c.string = Type(types, "System", "String", kSilent);
    c.floatSingle = Type(types, "System", "Single", kSilent);
    c.floatDouble = Type(types, "System", "Double", kSilent);
    c.waitForSeconds = Type(types, "NerinEngine", "WaitForSeconds", kRequired);
    c.waitForFixedUpdate = Type(types, "NerinEngine", "WaitForFixedUpdate", kRequired);
    c.waitForEndOfFrame = Type(types, "NerinEngine", "WaitForEndOfFrame", kRequired);
    c.characterInfo = Type(types, "NerinEngine", "CharacterInfo", kRequired);
    c.fontInvokeTextureRebuildCallback = Method(methods, "NerinEngine", "Font", "InvokeFontTextureRebuildCallback_Internal", kRequired);
    c.assetBundleCreateRequest = Type(types, "NerinEngine", "AssetBundleCreateRequest", kRequired);
    c.www = Type(types, "NerinEngine", "WWW", kOptional);
    c.mesh = Type(types, "NerinEngine", "Mesh", kOptional);
    c.coroutine = Type(types, "NerinEngine", "Coroutine", kRequired);
    c.collision = Type(types, "NerinEngine", "Collision", kOptional);
    c.contactPoint = Type(types, "NerinEngine", "ContactPoint", kOptional);
    c.controllerColliderHit = Type(types, "NerinEngine", "ControllerColliderHit", kOptional);
    c.collision2D = Type(types, "NerinEngine", "Collision2D", kOptional);
    c.event = Type(types, "NerinEngine", "Event", kRequired);
    c.engineObject = Type(types, "NerinEngine", "Object", kRequired);
    c.hideInInspector = GetBuiltinScriptingClass("HideInInspector");
    c.serializePrivateVariables = GetBuiltinScriptingClass("SerializePrivateVariables");
    c.rpc = Type(types, "NerinEngine", "RPC", kOptional);
    c.hostData = Type(types, "NerinEngine", "HostData", kOptional);
    c.bitStream = Type(types, "NerinEngine", "BitStream", kOptional);
    c.networkPlayer = Type(types, "NerinEngine", "NetworkPlayer", kOptional);
    c.networkViewID = Type(types, "NerinEngine", "NetworkViewID", kOptional);
    c.networkMessageInfo = Type(types, "NerinEngine", "NetworkMessageInfo", kOptional);
    c.guiStyle = Type(types, "NerinEngine", "GUIStyle", kRequired);
    c.animationCurve = Type(types, "NerinEngine", "AnimationCurve", kRequired);
    c.keyframe = Type(types, "NerinEngine", "Keyframe", kRequired);
    c.boneWeight = Type(types, "NerinEngine", "BoneWeight", kRequired);
    c.invokeMember = Method(methods, "NerinEngine", "SetupCoroutine", "InvokeMember", kRequired);
    c.invokeStatic = Method(methods, "NerinEngine", "SetupCoroutine", "InvokeStatic", kRequired);
    c.getRequiredComponents = Method(methods, "NerinEngine", "AttributeHelperEngine", "GetRequiredComponents", kRequired);
    c.checkIsEditorScript = Method(methods, "NerinEngine", "AttributeHelperEngine", "CheckIsEditorScript", kRequired);
    c.extractStackTrace = Method(methods, "NerinEngine", "StackTraceUtility", "ExtractStackTrace", kRequired);
    c.extractStringFromException = Method(methods, "NerinEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", kRequired);
    c.postprocessStacktrace = Method(methods, "NerinEngine", "StackTraceUtility", "PostprocessStacktrace", kRequired);
    c.iEnumeratorMoveNext = Method(methods, "System.Collections", "IEnumerator", "MoveNext", kRequired);
    c.callLogCallback = Method(methods, "NerinEngine", "Application", "CallLogCallback", kRequired);
    c.iEnumeratorCurrent = Method(methods, "System.Collections", "IEnumerator", "get_Current", kOptional);
    c.iDisposableDispose = Method(methods, "System", "IDisposable", "Dispose", kOptional);
    c.beginGUI = Method(methods, "NerinEngine", "GUIUtility", "BeginGUI", kRequired);
    c.endGUI = Method(methods, "NerinEngine", "GUIUtility", "EndGUI", kRequired);
    c.callGUIWindowDelegate = Method(methods, "NerinEngine", "GUI", "CallWindowDelegate", kRequired);
    c.endGUIFromException = Method(methods, "NerinEngine", "GUIUtility", "EndGUIFromException", kOptional);
    c.cullAllTerrains = Method(methods, "NerinEngine", "Terrain", "CullAllTerrains", kOptional);
    c.cullAllTerrainsShadowCaster = Method(methods, "NerinEngine", "Terrain", "CullAllTerrainsShadowCaster", kOptional);
    c.detailPrototype = Type(types, "NerinEngine", "DetailPrototype", kOptional);
    c.treePrototype = Type(types, "NerinEngine", "TreePrototype", kOptional);
    c.treeInstance = Type(types, "NerinEngine", "TreeInstance", kOptional);
    c.splatPrototype = Type(types, "NerinEngine", "SplatPrototype", kOptional);
    c.animationEvent = Type(types, "NerinEngine", "AnimationEvent", kRequired);
    c.assetBundleRequest = Type(types, "NerinEngine", "AssetBundleRequest", kRequired);
    c.asyncOperation = Type(types, "NerinEngine", "AsyncOperation", kRequired);
    c.cacheIndex = Type(types, "NerinEngine", "CacheIndex", kRequired);
    c.cachedFile = Type(types, "NerinEngine", "CachedFile", kOptional);
    c.event2 = Type(types, "NerinEngine", "Event", kRequired);
    c.imageEffectOpaque = Type(types, "NerinEngine", "ImageEffectOpaque", kOptional);
    c.imageEffectTransformsToLDR = Type(types, "NerinEngine", "ImageEffectTransformsToLDR", kOptional);
    c.makeMasterEventCurrent = Method(methods, "NerinEngine", "Event", "Internal_MakeMasterEventCurrent", kRequired);
    c.doSendMouseEvents = Method(methods, "NerinEngine", "SendMouseEvents", "DoSendMouseEvents", kRequired);
    c.setProjectFolder = Method(methods, "NerinEngine", "StackTraceUtility", "SetProjectFolder", kRequired);
    c.gradient = Type(types, "NerinEngine", "Gradient", kRequired);
    c.gradientColorKey = Type(types, "NerinEngine", "GradientColorKey", kRequired);
    c.gradientAlphaKey = Type(types, "NerinEngine", "GradientAlphaKey", kRequired);
    c.proceduralPropertyDescription = Type(types, "NerinEngine", "ProceduralPropertyDescription", kOptional);
    c.animatorStateInfo = Type(types, "NerinEngine", "AnimatorStateInfo", kRequired);
    c.animatorTransitionInfo = Type(types, "NerinEngine", "AnimatorTransitionInfo", kRequired);
    c.animationInfo = Type(types, "NerinEngine", "AnimationInfo", kRequired);
    c.floatSingleArray = c.floatSingle ? mono_array_class_get(c.floatSingle, 1) : nullptr;
    c.skeletonBone = Type(types, "NerinEngine", "SkeletonBone", kRequired);
    c.humanBone = Type(types, "NerinEngine", "HumanBone", kRequired);
    c.gameCenterPlatform = monoManager ? monoManager->GetMonoClass("GameCenterPlatform", "NerinEngine.SocialPlatforms.GameCenter") : nullptr;
    c.gcScoreData = monoManager ? monoManager->GetMonoClass("GcScoreData", "NerinEngine.SocialPlatforms.GameCenter") : nullptr;
    c.gcAchievementData = monoManager ? monoManager->GetMonoClass("GcAchievementData", "NerinEngine.SocialPlatforms.GameCenter") : nullptr;
    c.gcAchievementDescriptionData = monoManager ? monoManager->GetMonoClass("GcAchievementDescriptionData", "NerinEngine.SocialPlatforms.GameCenter") : nullptr;
    c.gcUserProfileData = monoManager ? monoManager->GetMonoClass("GcUserProfileData", "NerinEngine.SocialPlatforms.GameCenter") : nullptr;
    c.webCamDevice = Type(types, "NerinEngine", "WebCamDevice", kRequired);
}

void ClearCommonScriptingClasses(CommonScriptingClasses& common)
{
    std::memset(&common, 0, sizeof(common));
}
