using System.Globalization;
using NerinEngine;

// Watches the character's animator as scripts of its day do: the state hashes of the full paths, taken
// once, compared with the current state's; after a while it asks the controller to walk.
public class StateWatcher : RiduRerereviz
{
    static readonly int idleState = Animator.StringToHash("Base Layer.Idle");
    static readonly int walkState = Animator.StringToHash("Base Layer.Walk");
    public int walkAtFrame = 20;
    Animator animator;
    Vector3 start;
    int frames;

    void Start()
    {
        animator = GetComponent<Animator>();
        start = transform.position;
        Debug.Log("StateWatcher: root motion " + animator.applyRootMotion + ", physics " + animator.animatePhysics + ", culling " +
                  animator.cullingMode);
    }

    void Update()
    {
        frames++;
        if (frames == walkAtFrame)
            animator.SetBool("Walking", true);
        if (frames != walkAtFrame - 1 && frames != walkAtFrame + 30)
            return;
        AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
        string name = state.nameHash == idleState ? "idle" : state.nameHash == walkState ? "walk" : "another state";
        Debug.Log("StateWatcher: frame " + frames + " in " + name + ", IsName walk " + state.IsName("Base Layer.Walk") + ", moved " +
                  (transform.position - start).magnitude.ToString("0.00", CultureInfo.InvariantCulture));
    }
}
