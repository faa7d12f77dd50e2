using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using NerinEngine;

// The avatar suite, run by the player on an empty game object: it builds a small humanoid rig and a
// generic hierarchy of its own, builds avatars from them and reads the human trait tables. Every failed
// check is logged as "AvatarSuite FAIL: <what>"; the last line is "AvatarSuite done: <checks> checks,
// <failures> failed", after which the suite quits the player. The build with null arrays logs its error,
// which the test that runs the suite looks for.
public class AvatarSuite : RiduRerereviz
{
    int m_Checks;
    int m_Failures;

    void Check(bool ok, string what)
    {
        m_Checks++;
        if (!ok)
        {
            m_Failures++;
            Debug.LogError("AvatarSuite FAIL: " + what);
        }
    }

    void Group(string name, Action checks)
    {
        Debug.Log("AvatarSuite: " + name);
        try
        {
            checks();
        }
        catch (Exception e)
        {
            Check(false, name + " threw " + e.GetType().Name + ": " + e.Message);
        }
    }

    static object CallHidden(Type type, object target, string name, params object[] arguments)
    {
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance;
        try
        {
            return type.GetMethod(name, flags).Invoke(target, arguments);
        }
        catch (TargetInvocationException e)
        {
            throw e.InnerException;
        }
    }

    // Bone name, parent, local position: the fifteen required bones in a T-pose under "Rig".
    static readonly string[,] kRig = {
        { "Hips", "Rig", "0", "1", "0" },
        { "LeftUpperLeg", "Hips", "-0.1", "-0.05", "0" }, { "LeftLowerLeg", "LeftUpperLeg", "0", "-0.45", "0" }, { "LeftFoot", "LeftLowerLeg", "0", "-0.41", "0" },
        { "RightUpperLeg", "Hips", "0.1", "-0.05", "0" }, { "RightLowerLeg", "RightUpperLeg", "0", "-0.45", "0" }, { "RightFoot", "RightLowerLeg", "0", "-0.41", "0" },
        { "Spine", "Hips", "0", "0.1", "0" }, { "Head", "Spine", "0", "0.5", "0" },
        { "LeftUpperArm", "Spine", "-0.2", "0.35", "0" }, { "LeftLowerArm", "LeftUpperArm", "-0.3", "0", "0" }, { "LeftHand", "LeftLowerArm", "-0.25", "0", "0" },
        { "RightUpperArm", "Spine", "0.2", "0.35", "0" }, { "RightLowerArm", "RightUpperArm", "0.3", "0", "0" }, { "RightHand", "RightLowerArm", "0.25", "0", "0" },
    };

    static float P(string s) { return float.Parse(s, CultureInfo.InvariantCulture); }

    GameObject MakeRig(out HumanDescription description)
    {
        GameObject rig = new GameObject("Rig");
        Dictionary<string, Transform> made = new Dictionary<string, Transform>();
        made["Rig"] = rig.transform;
        int count = kRig.GetLength(0);
        HumanBone[] human = new HumanBone[count];
        SkeletonBone[] skeleton = new SkeletonBone[count + 1];
        skeleton[0].name = "Rig";
        skeleton[0].rotation = Quaternion.identity;
        skeleton[0].scale = new Vector3(1, 1, 1);
        for (int i = 0; i < count; ++i)
        {
            GameObject bone = new GameObject(kRig[i, 0]);
            bone.transform.parent = made[kRig[i, 1]];
            Vector3 local = new Vector3(P(kRig[i, 2]), P(kRig[i, 3]), P(kRig[i, 4]));
            bone.transform.localPosition = local;
            made[kRig[i, 0]] = bone.transform;
            human[i].boneName = kRig[i, 0];
            human[i].humanName = kRig[i, 0];
            human[i].limit.useDefaultValues = true;
            skeleton[i + 1].name = kRig[i, 0];
            skeleton[i + 1].position = local;
            skeleton[i + 1].rotation = Quaternion.identity;
            skeleton[i + 1].scale = new Vector3(1, 1, 1);
        }
        description = new HumanDescription();
        description.human = human;
        description.skeleton = skeleton;
        description.upperArmTwist = 0.5f;
        description.lowerArmTwist = 0.5f;
        description.upperLegTwist = 0.5f;
        description.lowerLegTwist = 0.5f;
        description.armStretch = 0.05f;
        description.legStretch = 0.05f;
        return rig;
    }

    static List<string> InternalCalls(Type type)
    {
        List<string> names = new List<string>();
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance | BindingFlags.DeclaredOnly;
        foreach (MethodInfo method in type.GetMethods(flags))
            if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                names.Add(type.FullName + "::" + method.Name);
        names.Sort(StringComparer.Ordinal);
        return names;
    }

    void Start()
    {
        Group("human avatar from the rig", () => {
            HumanDescription description;
            GameObject rig = MakeRig(out description);
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(rig, description);
            Check(avatar != null, "an avatar comes back");
            Check(avatar.isValid, "the rig's avatar is valid");
            Check(avatar.isHuman, "the rig's avatar is human");
            Check((bool)CallHidden(typeof(HumanTrait), null, "HasCollider", avatar, 0), "the hips have a collider");
            Check(!(bool)CallHidden(typeof(HumanTrait), null, "HasCollider", avatar, 8), "the missing chest has none");
            Check(!(bool)CallHidden(typeof(HumanTrait), null, "HasCollider", avatar, 30), "a finger bone never has one");
            CallHidden(typeof(Avatar), avatar, "SetParameter", 7, 3.0f);
            CallHidden(typeof(Avatar), avatar, "SetParameter", 0, 0.25f);
            CallHidden(typeof(Avatar), avatar, "SetMuscleMinMax", 18, -45.0f, 45.0f);
            Check(avatar.isHuman, "tuning leaves it human");

            // "use default values" other than 1 marks the limit as given.
            foreach (int flag in new int[] { 0, 1, 2 })
            {
                HumanBone[] bones = (HumanBone[])description.human.Clone();
                object limit = bones[1].limit;
                typeof(HumanLimit).GetField("m_UseDefaultValues", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(limit, flag);
                bones[1].limit = (HumanLimit)limit;
                HumanDescription edited = description;
                edited.human = bones;
                Avatar built = AvatarBuilder.BuildHumanAvatar(rig, edited);
                Check(built.isValid && built.isHuman, "use default values " + flag + " builds");
            }
            NerinEngine.Object.DestroyImmediate(rig);
        });

        Group("human avatar from null arrays", () => {
            GameObject lone = new GameObject("Lone");
            HumanDescription empty = new HumanDescription();
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(lone, empty);
            Check(avatar != null, "an avatar comes back");
            Check(!avatar.isValid && !avatar.isHuman, "it is not valid");
            string thrown = "none";
            try { AvatarBuilder.BuildHumanAvatar(null, empty); }
            catch (Exception e) { thrown = e.GetType().Name; }
            Check(thrown == "NullReferenceException", "a null game object raises: " + thrown);
            NerinEngine.Object.DestroyImmediate(lone);
        });

        Group("generic avatar", () => {
            GameObject top = new GameObject("Top");
            GameObject child = new GameObject("Child");
            child.transform.parent = top.transform;
            Avatar avatar = AvatarBuilder.BuildGenericAvatar(top, "");
            Check(avatar.isValid && !avatar.isHuman, "a generic avatar is valid, not human");
            Avatar rooted = AvatarBuilder.BuildGenericAvatar(top, "Child");
            Check(rooted.isValid, "with a root-motion transform too");
            Avatar missing = AvatarBuilder.BuildGenericAvatar(top, "Nowhere");
            Check(!missing.isValid, "a missing root-motion transform leaves it not valid");
            NerinEngine.Object.DestroyImmediate(top);
        });

        Group("human trait", () => {
            string[] bones = HumanTrait.BoneName;
            string[] muscles = HumanTrait.MuscleName;
            Check(HumanTrait.BoneCount == 54 && bones.Length == 54, "54 bones: " + bones.Length);
            Check(bones[0] == "Hips" && bones[53] == "Right Little Distal", "bones first and last: " + bones[0] + ", " + bones[53]);
            Check(bones[24] == "Left Thumb Proximal", "bone 24: " + bones[24]);
            Check(HumanTrait.MuscleCount == 92 && muscles.Length == 92, "92 muscles: " + muscles.Length);
            Check(muscles[0] == "Spine Front-Back" && muscles[91] == "Right Little 3 Stretched", "muscles first and last: " + muscles[0] + ", " + muscles[91]);
            bones[0] = "changed";
            Check(HumanTrait.BoneName[0] == "Hips", "each call gives a fresh copy");
            Check(HumanTrait.MuscleFromBone(1, 2) == 18, "MuscleFromBone(1, 2): " + HumanTrait.MuscleFromBone(1, 2));
            Check(HumanTrait.MuscleFromBone(0, 1) == -1, "the hips carry no muscle");
            Check(HumanTrait.BoneFromMuscle(18) == 1, "BoneFromMuscle(18): " + HumanTrait.BoneFromMuscle(18));
            Check(HumanTrait.BoneFromMuscle(-3) == -1 && HumanTrait.BoneFromMuscle(92) == -1, "muscles out of range have no bone");
            Check(!HumanTrait.RequiredBone(8) && HumanTrait.RequiredBone(0) && !HumanTrait.RequiredBone(60), "required bones");
            Check(HumanTrait.RequiredBoneCount == 15, "15 required bones: " + HumanTrait.RequiredBoneCount);
            Check(HumanTrait.GetMuscleDefaultMax(92) == 0 && HumanTrait.GetMuscleDefaultMin(-1) == 0, "out-of-range muscles give 0");
            Check(HumanTrait.GetMuscleDefaultMin(0) == -40 && HumanTrait.GetMuscleDefaultMax(0) == 40, "Spine Front-Back -40 to 40");
            Check(HumanTrait.GetMuscleDefaultMin(18) == -90 && HumanTrait.GetMuscleDefaultMax(18) == 50, "Left Upper Leg Front-Back -90 to 50");
        });

        Group("records and registered calls", () => {
            Check(Marshal.SizeOf(typeof(HumanBone)) == 96, "a human bone is 96 bytes: " + Marshal.SizeOf(typeof(HumanBone)));
            Check(Marshal.SizeOf(typeof(SkeletonBone)) == 56, "a skeleton bone is 56 bytes: " + Marshal.SizeOf(typeof(SkeletonBone)));
            List<string> declared = InternalCalls(typeof(Avatar));
            declared.AddRange(InternalCalls(typeof(HumanTrait)));
            declared.AddRange(InternalCalls(typeof(AvatarBuilder)));
            declared.Sort(StringComparer.Ordinal);
            string[] registered = {
                "NerinEngine.Avatar::SetMuscleMinMax", "NerinEngine.Avatar::SetParameter", "NerinEngine.Avatar::get_isHuman", "NerinEngine.Avatar::get_isValid",
                "NerinEngine.AvatarBuilder::BuildGenericAvatar", "NerinEngine.AvatarBuilder::BuildHumanAvatar",
                "NerinEngine.HumanTrait::BoneFromMuscle", "NerinEngine.HumanTrait::GetMuscleDefaultMax", "NerinEngine.HumanTrait::GetMuscleDefaultMin",
                "NerinEngine.HumanTrait::HasCollider", "NerinEngine.HumanTrait::MuscleFromBone", "NerinEngine.HumanTrait::RequiredBone",
                "NerinEngine.HumanTrait::get_BoneCount", "NerinEngine.HumanTrait::get_BoneName", "NerinEngine.HumanTrait::get_MuscleCount",
                "NerinEngine.HumanTrait::get_MuscleName", "NerinEngine.HumanTrait::get_RequiredBoneCount",
            };
            List<string> expected = new List<string>(registered);
            expected.Sort(StringComparer.Ordinal);
            Check(string.Join(",", declared.ToArray()) == string.Join(",", expected.ToArray()), "the declared calls are the registered ones: " + string.Join(",", declared.ToArray()));
        });

        Debug.Log("AvatarSuite done: " + m_Checks + " checks, " + m_Failures + " failed");
        Application.Quit();
    }
}
