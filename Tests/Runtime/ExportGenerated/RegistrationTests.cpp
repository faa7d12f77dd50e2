// Registration of the internal calls: the names and their order, and the check against the managed
// assembly's declarations.

#include <gtest/gtest.h>

#include <set>

#include "Runtime/ExportGenerated/InternalCallCheck.h"
#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

// The families built so far, in registration order, written out by hand.
const char* const kExpectedRegistration[] = {
    // BaseClass (1st registrar)
    "NerinEngine.Coroutine::ReleaseCoroutine",
    // Math (17th)
    "NerinEngine.Vector3::INTERNAL_CALL_Slerp",
    "NerinEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
    "NerinEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
    "NerinEngine.Vector3::INTERNAL_CALL_RotateTowards",
    "NerinEngine.Quaternion::INTERNAL_CALL_AngleAxis",
    "NerinEngine.Quaternion::INTERNAL_CALL_FromToRotation",
    "NerinEngine.Quaternion::INTERNAL_CALL_LookRotation",
    "NerinEngine.Quaternion::INTERNAL_CALL_Slerp",
    "NerinEngine.Quaternion::INTERNAL_CALL_Lerp",
    "NerinEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp",
    "NerinEngine.Quaternion::INTERNAL_CALL_Inverse",
    "NerinEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
    "NerinEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
    "NerinEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
    "NerinEngine.Quaternion::INTERNAL_CALL_AxisAngle",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_Inverse",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_Transpose",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_Invert",
    "NerinEngine.Matrix4x4::get_isIdentity",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_TRS",
    "NerinEngine.Matrix4x4::Ortho",
    "NerinEngine.Matrix4x4::Perspective",
    "NerinEngine.Bounds::INTERNAL_CALL_Internal_Contains",
    "NerinEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
    "NerinEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
    "NerinEngine.Mathf::ClosestPowerOfTwo",
    "NerinEngine.Mathf::GammaToLinearSpace",
    "NerinEngine.Mathf::LinearToGammaSpace",
    "NerinEngine.Mathf::IsPowerOfTwo",
    "NerinEngine.Mathf::NextPowerOfTwo",
    "NerinEngine.Mathf::PerlinNoise",
    // NerinEngineAsyncOperation (19th)
    "NerinEngine.AsyncOperation::InternalDestroy",
    "NerinEngine.AsyncOperation::get_isDone",
    "NerinEngine.AsyncOperation::get_progress",
    "NerinEngine.AsyncOperation::get_priority",
    "NerinEngine.AsyncOperation::set_priority",
    "NerinEngine.AsyncOperation::get_allowSceneActivation",
    "NerinEngine.AsyncOperation::set_allowSceneActivation",
    // NerinEngineObject (20th)
    "NerinEngine.Object::CompareBaseObjectsInternal",
    "NerinEngine.Object::Internal_CloneSingle",
    "NerinEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
    "NerinEngine.Object::Destroy",
    "NerinEngine.Object::DestroyImmediate",
    "NerinEngine.Object::FindObjectsOfType",
    "NerinEngine.Object::get_name",
    "NerinEngine.Object::set_name",
    "NerinEngine.Object::DontDestroyOnLoad",
    "NerinEngine.Object::get_hideFlags",
    "NerinEngine.Object::set_hideFlags",
    "NerinEngine.Object::DestroyObject",
    "NerinEngine.Object::FindSceneObjectsOfType",
    "NerinEngine.Object::FindObjectsOfTypeIncludingAssets",
    "NerinEngine.Object::ToString",
    // NerinEngineComponent (22nd)
    "NerinEngine.Component::InternalGetTransform",
    "NerinEngine.Component::get_rigidbody",
    "NerinEngine.Component::get_camera",
    "NerinEngine.Component::get_light",
    "NerinEngine.Component::get_animation",
    "NerinEngine.Component::get_constantForce",
    "NerinEngine.Component::get_renderer",
    "NerinEngine.Component::get_audio",
    "NerinEngine.Component::get_guiText",
    "NerinEngine.Component::get_networkView",
    "NerinEngine.Component::get_guiElement",
    "NerinEngine.Component::get_guiTexture",
    "NerinEngine.Component::get_collider",
    "NerinEngine.Component::get_hingeJoint",
    "NerinEngine.Component::get_particleEmitter",
    "NerinEngine.Component::get_particleSystem",
    "NerinEngine.Component::InternalGetGameObject",
    "NerinEngine.Component::GetComponent",
    "NerinEngine.Component::GetComponents",
    "NerinEngine.Component::GetComponentsWithCorrectReturnType",
    "NerinEngine.Component::get_active",
    "NerinEngine.Component::set_active",
    "NerinEngine.Component::get_tag",
    "NerinEngine.Component::set_tag",
    "NerinEngine.Component::CompareTag",
    "NerinEngine.Component::SendMessageUpwards",
    "NerinEngine.Component::SendMessage",
    "NerinEngine.Component::BroadcastMessage",
    // NerinEngineGameObject (24th)
    "NerinEngine.GameObject::CreatePrimitive",
    "NerinEngine.GameObject::GetComponent",
    "NerinEngine.GameObject::GetComponentByName",
    "NerinEngine.GameObject::get_isStatic",
    "NerinEngine.GameObject::set_isStatic",
    "NerinEngine.GameObject::get_isStaticBatchable",
    "NerinEngine.GameObject::GetComponentsInternal",
    "NerinEngine.GameObject::get_transform",
    "NerinEngine.GameObject::get_rigidbody",
    "NerinEngine.GameObject::get_camera",
    "NerinEngine.GameObject::get_light",
    "NerinEngine.GameObject::get_animation",
    "NerinEngine.GameObject::get_constantForce",
    "NerinEngine.GameObject::get_renderer",
    "NerinEngine.GameObject::get_audio",
    "NerinEngine.GameObject::get_guiText",
    "NerinEngine.GameObject::get_networkView",
    "NerinEngine.GameObject::get_guiElement",
    "NerinEngine.GameObject::get_guiTexture",
    "NerinEngine.GameObject::get_collider",
    "NerinEngine.GameObject::get_hingeJoint",
    "NerinEngine.GameObject::get_particleEmitter",
    "NerinEngine.GameObject::get_particleSystem",
    "NerinEngine.GameObject::get_layer",
    "NerinEngine.GameObject::set_layer",
    "NerinEngine.GameObject::get_active",
    "NerinEngine.GameObject::set_active",
    "NerinEngine.GameObject::SetActive",
    "NerinEngine.GameObject::get_activeSelf",
    "NerinEngine.GameObject::get_activeInHierarchy",
    "NerinEngine.GameObject::SetActiveRecursively",
    "NerinEngine.GameObject::get_tag",
    "NerinEngine.GameObject::set_tag",
    "NerinEngine.GameObject::CompareTag",
    "NerinEngine.GameObject::FindGameObjectWithTag",
    "NerinEngine.GameObject::FindGameObjectsWithTag",
    "NerinEngine.GameObject::SendMessageUpwards",
    "NerinEngine.GameObject::SendMessage",
    "NerinEngine.GameObject::BroadcastMessage",
    "NerinEngine.GameObject::AddComponent",
    "NerinEngine.GameObject::Internal_AddComponentWithType",
    "NerinEngine.GameObject::Internal_CreateGameObject",
    "NerinEngine.GameObject::SampleAnimation",
    "NerinEngine.GameObject::PlayAnimation",
    "NerinEngine.GameObject::StopAnimation",
    "NerinEngine.GameObject::Find",
    // NerinEngineRiduRerereviz (25th)
    "NerinEngine.RiduRerereviz::.ctor",
    "NerinEngine.RiduRerereviz::Internal_CancelInvokeAll",
    "NerinEngine.RiduRerereviz::Internal_IsInvokingAll",
    "NerinEngine.RiduRerereviz::Invoke",
    "NerinEngine.RiduRerereviz::InvokeRepeating",
    "NerinEngine.RiduRerereviz::CancelInvoke",
    "NerinEngine.RiduRerereviz::IsInvoking",
    "NerinEngine.RiduRerereviz::StartCoroutine_Auto",
    "NerinEngine.RiduRerereviz::StartCoroutine",
    "NerinEngine.RiduRerereviz::StopCoroutine",
    "NerinEngine.RiduRerereviz::StopAllCoroutines",
    "NerinEngine.RiduRerereviz::get_useGUILayout",
    "NerinEngine.RiduRerereviz::set_useGUILayout",
    // NerinEngineTransform (26th)
    "NerinEngine.Transform::INTERNAL_get_position",
    "NerinEngine.Transform::INTERNAL_set_position",
    "NerinEngine.Transform::INTERNAL_get_localPosition",
    "NerinEngine.Transform::INTERNAL_set_localPosition",
    "NerinEngine.Transform::INTERNAL_get_localEulerAngles",
    "NerinEngine.Transform::INTERNAL_set_localEulerAngles",
    "NerinEngine.Transform::INTERNAL_get_rotation",
    "NerinEngine.Transform::INTERNAL_set_rotation",
    "NerinEngine.Transform::INTERNAL_get_localRotation",
    "NerinEngine.Transform::INTERNAL_set_localRotation",
    "NerinEngine.Transform::INTERNAL_get_localScale",
    "NerinEngine.Transform::INTERNAL_set_localScale",
    "NerinEngine.Transform::get_parent",
    "NerinEngine.Transform::set_parent",
    "NerinEngine.Transform::INTERNAL_get_worldToLocalMatrix",
    "NerinEngine.Transform::INTERNAL_get_localToWorldMatrix",
    "NerinEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
    "NerinEngine.Transform::INTERNAL_CALL_LookAt",
    "NerinEngine.Transform::INTERNAL_CALL_TransformDirection",
    "NerinEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
    "NerinEngine.Transform::INTERNAL_CALL_TransformPoint",
    "NerinEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
    "NerinEngine.Transform::get_root",
    "NerinEngine.Transform::get_childCount",
    "NerinEngine.Transform::DetachChildren",
    "NerinEngine.Transform::Find",
    "NerinEngine.Transform::INTERNAL_get_lossyScale",
    "NerinEngine.Transform::IsChildOf",
    "NerinEngine.Transform::get_hasChanged",
    "NerinEngine.Transform::set_hasChanged",
    "NerinEngine.Transform::INTERNAL_CALL_RotateAround",
    "NerinEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
    "NerinEngine.Transform::GetChild",
    "NerinEngine.Transform::GetChildCount",
    // NerinEngineTime (28th)
    "NerinEngine.Time::get_time",
    "NerinEngine.Time::get_timeSinceLevelLoad",
    "NerinEngine.Time::get_deltaTime",
    "NerinEngine.Time::get_fixedTime",
    "NerinEngine.Time::get_fixedDeltaTime",
    "NerinEngine.Time::set_fixedDeltaTime",
    "NerinEngine.Time::get_maximumDeltaTime",
    "NerinEngine.Time::set_maximumDeltaTime",
    "NerinEngine.Time::get_smoothDeltaTime",
    "NerinEngine.Time::get_timeScale",
    "NerinEngine.Time::set_timeScale",
    "NerinEngine.Time::get_frameCount",
    "NerinEngine.Time::get_renderedFrameCount",
    "NerinEngine.Time::get_realtimeSinceStartup",
    "NerinEngine.Time::get_captureFramerate",
    "NerinEngine.Time::set_captureFramerate",
    // NerinEngineBehaviour (29th)
    "NerinEngine.Behaviour::get_enabled",
    "NerinEngine.Behaviour::set_enabled",
    // NerinEngineDebug (30th)
    "NerinEngine.Debug::INTERNAL_CALL_DrawLine",
    "NerinEngine.Debug::Break",
    "NerinEngine.Debug::DebugBreak",
    "NerinEngine.Debug::Internal_Log",
    "NerinEngine.Debug::Internal_LogException",
    "NerinEngine.Debug::ClearDeveloperConsole",
    "NerinEngine.Debug::get_developerConsoleVisible",
    "NerinEngine.Debug::set_developerConsoleVisible",
    "NerinEngine.Debug::get_isDebugBuild",
    "NerinEngine.Debug::OpenConsoleFile",
    // NerinEngineDisplay (31st)
    "NerinEngine.Display::GetSystemExtImpl",
    "NerinEngine.Display::GetRenderingExtImpl",
    "NerinEngine.Display::GetRenderingBuffersImpl",
    "NerinEngine.Display::SetRenderingResolutionImpl",
    // NerinEngineRandom (33rd)
    "NerinEngine.Random::get_seed",
    "NerinEngine.Random::set_seed",
    "NerinEngine.Random::Range",
    "NerinEngine.Random::RandomRangeInt",
    "NerinEngine.Random::get_value",
    "NerinEngine.Random::get_insideUnitSphere",
    "NerinEngine.Random::GetRandomUnitCircle",
    "NerinEngine.Random::get_onUnitSphere",
    "NerinEngine.Random::get_rotation",
    "NerinEngine.Random::get_rotationUniform",
    // NerinEngineApplication (35th)
    "NerinEngine.Application::Quit",
    "NerinEngine.Application::CancelQuit",
    "NerinEngine.Application::get_loadedLevel",
    "NerinEngine.Application::get_loadedLevelName",
    "NerinEngine.Application::LoadLevelAsync",
    "NerinEngine.Application::get_isLoadingLevel",
    "NerinEngine.Application::get_levelCount",
    "NerinEngine.Application::GetStreamProgressForLevelByName",
    "NerinEngine.Application::GetStreamProgressForLevel",
    "NerinEngine.Application::get_streamedBytes",
    "NerinEngine.Application::CanStreamedLevelBeLoadedByName",
    "NerinEngine.Application::CanStreamedLevelBeLoaded",
    "NerinEngine.Application::get_isPlaying",
    "NerinEngine.Application::get_isEditor",
    "NerinEngine.Application::get_isWebPlayer",
    "NerinEngine.Application::get_platform",
    "NerinEngine.Application::CaptureScreenshot",
    "NerinEngine.Application::get_runInBackground",
    "NerinEngine.Application::set_runInBackground",
    "NerinEngine.Application::DontDestroyOnLoad",
    "NerinEngine.Application::get_dataPath",
    "NerinEngine.Application::get_streamingAssetsPath",
    "NerinEngine.Application::get_persistentDataPath",
    "NerinEngine.Application::get_temporaryCachePath",
    "NerinEngine.Application::get_srcValue",
    "NerinEngine.Application::get_absoluteURL",
    "NerinEngine.Application::Internal_ExternalCall",
    "NerinEngine.Application::get_nerinVersion",
    "NerinEngine.Application::GetBuildNerinVersion",
    "NerinEngine.Application::GetNumericNerinVersion",
    "NerinEngine.Application::get_webSecurityEnabled",
    "NerinEngine.Application::get_webSecurityHostUrl",
    "NerinEngine.Application::OpenURL",
    "NerinEngine.Application::CommitSuicide",
    "NerinEngine.Application::get_targetFrameRate",
    "NerinEngine.Application::set_targetFrameRate",
    "NerinEngine.Application::get_systemLanguage",
    "NerinEngine.Application::SetLogCallbackDefined",
    "NerinEngine.Application::get_backgroundLoadingPriority",
    "NerinEngine.Application::set_backgroundLoadingPriority",
    "NerinEngine.Application::get_internetReachability",
    "NerinEngine.Application::RequestUserAuthorization",
    "NerinEngine.Application::HasUserAuthorization",
    "NerinEngine.Application::ReplyToUserAuthorizationRequest",
    "NerinEngine.Application::GetUserAuthorizationRequestMode_Internal",
};
}

TEST(InternalCallRegistration, RegistersTheBuiltFamiliesInTableOrder)
{
    std::vector<std::string> expected(std::begin(kExpectedRegistration), std::end(kExpectedRegistration));
    EXPECT_EQ(Join(expected), Join(GetRegisteredInternalCallNames()));
}

TEST(InternalCallRegistration, TableHoldsFortySevenDistinctRegistrars)
{
    std::set<BindingRegistrar> distinct(std::begin(sMonoBindingsRegistration), std::end(sMonoBindingsRegistration));
    EXPECT_EQ(size_t(kBindingRegistrarCount), distinct.size());
    EXPECT_EQ(0u, distinct.count(nullptr));
}

TEST(InternalCallRegistration, ManagedDeclarationsMatchRegisteredNames)
{
    ASSERT_NE(nullptr, EngineImage());
    std::vector<std::string> declared = CollectDeclaredInternalCalls(EngineImage());
    InternalCallComparison comparison = CompareInternalCalls(declared, GetRegisteredInternalCallNames());
    EXPECT_TRUE(comparison.IsConsistent())
        << "declared, not registered:\n" << Join(comparison.declaredNotRegistered)
        << "registered, not declared:\n" << Join(comparison.registeredNotDeclared)
        << "registered twice:\n" << Join(comparison.registeredTwice);
    EXPECT_FALSE(declared.empty());
}

TEST(InternalCallComparison, ReportsEachKindOfMismatch)
{
    InternalCallComparison comparison =
        CompareInternalCalls({ "N.A::x", "N.B::y" }, { "N.B::y", "N.C::z", "N.C::z", "N.B::y" });
    EXPECT_EQ(std::vector<std::string>({ "N.A::x" }), comparison.declaredNotRegistered);
    EXPECT_EQ(std::vector<std::string>({ "N.C::z" }), comparison.registeredNotDeclared);
    EXPECT_EQ(std::vector<std::string>({ "N.B::y", "N.C::z" }), comparison.registeredTwice);
    EXPECT_FALSE(comparison.IsConsistent());
    EXPECT_TRUE(CompareInternalCalls({ "N.A::x" }, { "N.A::x" }).IsConsistent());
}

TEST(InternalCallComparison, ListsOnlyMethodsWithoutManagedBody)
{
    std::vector<std::string> declared = CollectDeclaredInternalCalls(EngineImage());
    std::set<std::string> names(declared.begin(), declared.end());
    EXPECT_EQ(1u, names.count("NerinEngine.Mathf::PerlinNoise"));
    EXPECT_EQ(1u, names.count("NerinEngine.Time::set_timeScale"));
    // Bodies with managed code are not internal calls.
    EXPECT_EQ(0u, names.count("NerinEngine.Debug::Log"));
}
