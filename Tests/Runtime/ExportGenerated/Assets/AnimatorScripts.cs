using System;
using System.Runtime.InteropServices;
using NerinEngine;

// Animators driven from scripts, for the native checks of what reached the component.
public static class AnimatorScripts
{
    public static string Hashes()
    {
        return new Checks()
            .Add("Speed", Animator.StringToHash("Speed"))
            .Add("Jump", Animator.StringToHash("Jump"))
            .Add("empty", Animator.StringToHash(""))
            .Add("null", Animator.StringToHash(null))
            .Add("zero inside", Animator.StringToHash("a\0b"))
            .Add("umlaut", Animator.StringToHash("Geh\u00e4use"))
            .Add("cjk", Animator.StringToHash("\u901f\u5ea6"))
            .ToString();
    }

    // The hashes a script's static field initialiser takes on the loading thread, as scripts keep their
    // states' hashes.
    public static string HashesOffTheMainThread()
    {
        int idle = 0;
        string refused = "none";
        System.Threading.Thread thread = new System.Threading.Thread(() =>
        {
            try { idle = Animator.StringToHash("Base Layer.Idle"); }
            catch (NerinException e) { refused = e.Message; }
        });
        thread.Start();
        thread.Join();
        return new Checks().Add("idle", idle).Add("same as on the main thread", idle == Animator.StringToHash("Base Layer.Idle"))
            .Add("refused", refused).ToString();
    }

    public static string RecordSizes()
    {
        return new Checks()
            .Add("AnimatorStateInfo", Marshal.SizeOf(typeof(AnimatorStateInfo)))
            .Add("AnimatorTransitionInfo", Marshal.SizeOf(typeof(AnimatorTransitionInfo)))
            .Add("MatchTargetWeightMask", Marshal.SizeOf(typeof(MatchTargetWeightMask)))
            .ToString();
    }

    // An animator over a generic avatar of "Model" with one child "Bone": bound, without a controller.
    public static Animator Rigged()
    {
        GameObject model = new GameObject("Model");
        GameObject bone = new GameObject("Bone");
        bone.transform.parent = model.transform;
        Animator animator = (Animator)model.AddComponent(typeof(Animator));
        animator.avatar = AvatarBuilder.BuildGenericAvatar(model, "");
        return animator;
    }

    public static string UnboundCalls()
    {
        GameObject go = new GameObject("Unbound");
        Animator animator = (Animator)go.AddComponent(typeof(Animator));
        AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
        AnimatorTransitionInfo transition = animator.GetAnimatorTransitionInfo(0);
        Checks checks = new Checks()
            .Add("layer weight 0", animator.GetLayerWeight(0))
            .Add("layer weight 1", animator.GetLayerWeight(1))
            .Add("layer name", "[" + animator.GetLayerName(0) + "]")
            .Add("state", info.nameHash + " " + info.normalizedTime + " " + info.length + " " + info.tagHash + " " + info.loop)
            .Add("transition", transition.nameHash + " " + transition.userNameHash + " " + transition.normalizedTime)
            .Add("clips", animator.GetCurrentAnimationClipState(0).Length)
            .Add("bone", animator.GetBoneTransform(0) == null)
            .Add("logWarnings", animator.logWarnings);
        animator.SetFloat("Speed", 1.0f);
        checks.Add("GetInteger", animator.GetInteger(-5));
        animator.logWarnings = false;
        animator.SetFloat("Quiet", 1.0f);
        animator.SetFloat(-6, 1.0f);
        checks.Add("logWarnings off", animator.logWarnings);
        checks.Add("curve", animator.IsParameterControlledByCurve("Speed"));
        animator.speed = 0.5f;
        checks.Add("speed", animator.speed);
        animator.avatar = null;
        checks.Add("avatar null", animator.avatar == null);
        NerinEngine.Object.DestroyImmediate(go);
        return checks.ToString();
    }

    public static string DestroyedReceiver()
    {
        GameObject go = new GameObject("Gone");
        Animator animator = (Animator)go.AddComponent(typeof(Animator));
        NerinEngine.Object.DestroyImmediate(go);
        Checks checks = new Checks();
        animator.recorderStartTime = 1.0f;
        animator.recorderStopTime = 1.0f;
        checks.Add("recorder times", "no exception");
        try { checks.Add("speed", animator.speed); } catch (Exception e) { checks.Add("speed", e.GetType().Name); }
        try { animator.SetFloat("Speed", 1.0f); checks.Add("SetFloat", "none"); } catch (Exception e) { checks.Add("SetFloat", e.GetType().Name); }
        try { checks.Add("IsControlled", animator.IsControlled(null)); } catch (Exception e) { checks.Add("IsControlled", e.GetType().Name); }
        return checks.ToString();
    }

    public static void LookAtAndGoals(Animator animator)
    {
        animator.SetLookAtWeight(0.5f, 1.0f, 1.0f, 1.0f, 0.5f);
        animator.SetLookAtPosition(new Vector3(1, 2, 3));
        animator.SetIKRotation(AvatarIKGoal.LeftHand, new Quaternion(0, 0.6f, 0, 0.8f));
        animator.SetIKPositionWeight(AvatarIKGoal.RightFoot, 0.25f);
        animator.rootPosition = new Vector3(4, 5, 6);
    }

    public static string GoalsReadBack(Animator animator)
    {
        return new Checks()
            .Add("ik rotation", animator.GetIKRotation(AvatarIKGoal.LeftHand))
            .Add("ik weight", animator.GetIKPositionWeight(AvatarIKGoal.RightFoot))
            .Add("root", animator.rootPosition)
            .Add("invalid goal", animator.GetIKPosition((AvatarIKGoal)4))
            .ToString();
    }
}
