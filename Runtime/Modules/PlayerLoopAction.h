#pragma once
// The steps of one frame of the player loop, in frame order. Each is filled by the player library itself
// or by one engine module (EngineModule::loopSteps); an empty step does nothing.

#define NERIN_PLAYER_LOOP_ACTIONS(DO) \
    DO(SubstanceUpdate) DO(ProcessMouseInWindow) DO(PresentBeforeUpdate) DO(ResetFrameStatsBeforeUpdate) \
    DO(UpdateTime) DO(UpdateWebStreams) DO(UpdatePreloading) DO(SceneNotifyInvisible) \
    DO(RenderBufferGarbageCollect) DO(TextMeshGarbageCollect) DO(InputProcess) DO(DelayedCallsFrameStart) \
    DO(PhysicsRefreshWhenPaused) DO(PhysicsResetInterpolatedTransformPosition) DO(AudioFixedUpdate) \
    DO(FixedBehaviourUpdate) DO(AnimatorFixedUpdateFKMove) DO(AnimationFixedUpdate) DO(PhysicsFixedUpdate) \
    DO(AnimatorFixedUpdateRetargetIKWrite) DO(DelayedCallsFixedStep) DO(PhysicsDynamicUpdate) \
    DO(GUISendQueuedEvents) DO(SendMouseEvents) DO(NavMeshUpdate) DO(BehaviourUpdate) \
    DO(DelayedCallsAfterUpdate) DO(AnimatorUpdateFKMove) DO(AnimationUpdate) DO(AnimatorUpdateRetargetIKWrite) \
    DO(NetworkUpdate) DO(MasterServerUpdate) DO(ParticleSystemBeginUpdateAll) DO(LateBehaviourUpdate) \
    DO(DelayedCallsAfterLateUpdate) DO(AudioUpdate) DO(ParticleEmitterUpdateAll) DO(PhysicsSkinnedClothUpdate) \
    DO(ParticleSystemEndUpdateAll) DO(RenderersUpdateAll) DO(HookAfterRenderers) DO(SkinnedMeshesUpdate) \
    DO(UpdateManagerUpdate) DO(HookAfterUpdateManager) DO(VideoTexturesUpdate) DO(PlayerRender) \
    DO(DelayedCallsEndOfFrame) DO(UpdateCaptureScreenshot) DO(DeviceEndFrame) DO(PresentAfterDraw) \
    DO(ClearIntermediateRenderers) DO(SetRequestedResolution) DO(InputEndFrame) DO(FontFrameCount) \
    DO(ResetInputAxes) DO(GameCenterCallbacks) DO(ResetFrameStatsAfterPresent)

enum class PlayerLoopAction
{
#define NERIN_PLAYER_LOOP_ACTION_ENUM(name) name,
    NERIN_PLAYER_LOOP_ACTIONS(NERIN_PLAYER_LOOP_ACTION_ENUM)
#undef NERIN_PLAYER_LOOP_ACTION_ENUM
    Count
};
const char* GetPlayerLoopActionName(PlayerLoopAction action);
