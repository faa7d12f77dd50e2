using NerinEngine;

// Watches the model below its game object play its first take, through the legacy Animation or the
// Animator there: at three moments of the take it logs the take's time and every skinned vertex baked, in
// the model game object's space ("pose <time> <vertex> x y z"), and the renderer's bounds, which its
// blend-shape weights grow ("bounds <time> min max"). Then quits.
public class SkinnedPose : RiduRerereviz
{
    public float[] moments = { 0.15f, 0.4f, 0.65f };
    int logged;
    float started = -1;

    static string R(float value) { return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture); }

    float TakeTime(out bool known)
    {
        known = true;
        Animation legacy = GetComponent<Animation>();
        if (legacy != null && legacy.clip != null)
            return legacy[legacy.clip.name].time;
        Animator animator = GetComponent<Animator>();
        if (animator != null)
        {
            AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
            return state.normalizedTime * state.length;
        }
        known = false;
        return 0;
    }

    void LateUpdate()
    {
        if (started < 0)
            started = Time.time;
        if (logged >= moments.Length || Time.time - started < moments[logged])
            return;
        bool known;
        float time = TakeTime(out known);
        if (!known)
        {
            Debug.Log("pose: no take playing");
            Application.Quit();
            return;
        }
        // The loop advances a legacy take's time after it samples it: the pose is taken at the time read,
        // the state's time set again so that the sampling sees it.
        Animation legacy = GetComponent<Animation>();
        if (legacy != null && legacy.clip != null)
        {
            legacy[legacy.clip.name].time = time;
            legacy.Sample();
        }
        SkinnedMeshRenderer skin = GetComponentInChildren<SkinnedMeshRenderer>();
        Mesh baked = new Mesh();
        skin.BakeMesh(baked);
        // A mesh baked over bones is in its renderer's frame without the renderer's scale; one of blend
        // shapes alone in the mesh's own space.
        Matrix4x4 toModel = transform.worldToLocalMatrix *
                            (skin.bones.Length > 0 ? Matrix4x4.TRS(skin.transform.position, skin.transform.rotation, Vector3.one) : skin.transform.localToWorldMatrix);
        Vector3[] vertices = baked.vertices;
        // About three hundred vertices a moment, spread over the mesh.
        int every = System.Math.Max(1, vertices.Length / 300);
        for (int i = 0; i < vertices.Length; i += every)
        {
            Vector3 p = toModel.MultiplyPoint3x4(vertices[i]);
            Debug.Log("pose " + R(time) + " " + i + " " + R(p.x) + " " + R(p.y) + " " + R(p.z));
        }
        Bounds b = skin.bounds;
        Debug.Log("bounds " + R(time) + " " + R(b.min.x) + " " + R(b.min.y) + " " + R(b.min.z) + " " + R(b.max.x) + " " + R(b.max.y) + " " + R(b.max.z));
        ++logged;
        if (logged == moments.Length)
        {
            Debug.Log("pose done");
            Application.Quit();
        }
    }
}
