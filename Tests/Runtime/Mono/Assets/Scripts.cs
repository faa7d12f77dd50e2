using System.Collections;
using NerinEngine;

public class BaseScript : RiduRerereviz
{
    public void Update() {}
    public void OnEnable() {}
}

public class DerivedScript : BaseScript
{
    public new void Update() {}
}

public class InheritsOnly : BaseScript {}

public class CoroutineStart : RiduRerereviz
{
    IEnumerator Start() { yield return null; }
    void Main() {}
}

public class BadMethods : RiduRerereviz
{
    IEnumerator Update() { yield return null; }
    void Awake(int value) {}
    void OnRenderImage(RenderTexture source) {}
    void OnAudioFilterRead(double[] data, int channels) {}
}

public class GoodFilter : RiduRerereviz
{
    void OnAudioFilterRead(float[] data, int channels) {}
    void OnRenderImage(RenderTexture source, RenderTexture destination) {}
}

public abstract class AbstractScript : RiduRerereviz
{
    void Update() {}
}

public class GenericScript<T> : RiduRerereviz {}

public class Settings : ScriptableObject {}

public class PlainClass {}

namespace Game.Logic
{
    public class Player : RiduRerereviz {}
}

public class MessageScript : RiduRerereviz
{
    void OnBecameVisible(int unexpected) {}
    void OnBecameInvisible() {}
    void OnJointBreak(float force) {}
    void OnCollisionEnter(object anything) {}
    void OnCollisionExit(int a, int b) {}
    void OnCollisionStay(Collision collision) {}
    void OnTriggerEnter(object other) {}
    void OnTriggerExit(Camera wrongClass) {}
    [RPC] void Remote() {}
    [RPC] void AlsoRemote(int value) {}
}

public class WrongJointBreak : RiduRerereviz
{
    void OnJointBreak(int force) {}
}
