using System;
using System.Collections.Generic;
using System.Reflection;
using NerinEngine;

// Avatars built from scripts, for the native checks of what reached the builder.
public static class AvatarScripts
{
    // Bone, parent, local position: the fifteen required bones under "Rig".
    static readonly object[] kRig = {
        "Hips", "Rig", new Vector3(0, 1, 0),
        "LeftUpperLeg", "Hips", new Vector3(-0.1f, -0.05f, 0), "LeftLowerLeg", "LeftUpperLeg", new Vector3(0, -0.45f, 0), "LeftFoot", "LeftLowerLeg", new Vector3(0, -0.41f, 0),
        "RightUpperLeg", "Hips", new Vector3(0.1f, -0.05f, 0), "RightLowerLeg", "RightUpperLeg", new Vector3(0, -0.45f, 0), "RightFoot", "RightLowerLeg", new Vector3(0, -0.41f, 0),
        "Spine", "Hips", new Vector3(0, 0.1f, 0), "Head", "Spine", new Vector3(0, 0.5f, 0),
        "LeftUpperArm", "Spine", new Vector3(-0.2f, 0.35f, 0), "LeftLowerArm", "LeftUpperArm", new Vector3(-0.3f, 0, 0), "LeftHand", "LeftLowerArm", new Vector3(-0.25f, 0, 0),
        "RightUpperArm", "Spine", new Vector3(0.2f, 0.35f, 0), "RightLowerArm", "RightUpperArm", new Vector3(0.3f, 0, 0), "RightHand", "RightLowerArm", new Vector3(0.25f, 0, 0),
    };

    static HumanLimit Limit(Vector3 min, Vector3 max, int useDefaultValues)
    {
        object limit = new HumanLimit();
        typeof(HumanLimit).GetField("m_UseDefaultValues", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(limit, useDefaultValues);
        HumanLimit l = (HumanLimit)limit;
        l.min = min;
        l.max = max;
        l.axisLength = 0.5f;
        return l;
    }

    // The rig's avatar: LeftUpperLeg has zero limits with the given "use default values", LeftLowerLeg
    // limits of ±(5, 6, 7) degrees marked as given; the skeleton list scales the head by 2 and turns it.
    public static Avatar BuildRig(int useDefaultValues)
    {
        GameObject rig = new GameObject("Rig");
        Dictionary<string, Transform> made = new Dictionary<string, Transform>();
        made["Rig"] = rig.transform;
        int count = kRig.Length / 3;
        HumanBone[] human = new HumanBone[count];
        SkeletonBone[] skeleton = new SkeletonBone[count + 1];
        skeleton[0].name = "Rig";
        skeleton[0].rotation = Quaternion.identity;
        skeleton[0].scale = new Vector3(1, 1, 1);
        for (int i = 0; i < count; ++i)
        {
            string name = (string)kRig[3 * i];
            GameObject bone = new GameObject(name);
            bone.transform.parent = made[(string)kRig[3 * i + 1]];
            made[name] = bone.transform;
            human[i].boneName = name;
            human[i].humanName = name;
            human[i].limit = Limit(new Vector3(0, 0, 0), new Vector3(0, 0, 0), 1);
            skeleton[i + 1].name = name;
            skeleton[i + 1].position = (Vector3)kRig[3 * i + 2];
            skeleton[i + 1].rotation = Quaternion.identity;
            skeleton[i + 1].scale = new Vector3(1, 1, 1);
            if (name == "Head")
            {
                skeleton[i + 1].rotation = new Quaternion(0, 0.6f, 0, 0.8f);
                skeleton[i + 1].scale = new Vector3(2, 3, 4);
                skeleton[i + 1].transformModified = 1;
            }
            if (name == "LeftUpperLeg")
                human[i].limit = Limit(new Vector3(0, 0, 0), new Vector3(0, 0, 0), useDefaultValues);
            if (name == "LeftLowerLeg")
                human[i].limit = Limit(new Vector3(-5, -6, -7), new Vector3(5, 6, 7), 0);
        }
        HumanDescription description = new HumanDescription();
        description.human = human;
        description.skeleton = skeleton;
        description.upperArmTwist = 0.1f;
        description.lowerArmTwist = 0.2f;
        description.upperLegTwist = 0.3f;
        description.lowerLegTwist = 0.4f;
        description.armStretch = 0.01f;
        description.legStretch = 0.02f;
        description.feetSpacing = 0.03f;
        Avatar avatar = AvatarBuilder.BuildHumanAvatar(rig, description);
        NerinEngine.Object.DestroyImmediate(rig);
        return avatar;
    }

    // The rig's avatar after SetParameter(7, 9) and SetParameter(4, 0.5).
    public static Avatar TunedRig()
    {
        Avatar avatar = BuildRig(1);
        typeof(Avatar).GetMethod("SetParameter", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(avatar, new object[] { 7, 9.0f });
        typeof(Avatar).GetMethod("SetParameter", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(avatar, new object[] { 4, 0.5f });
        return avatar;
    }
}
