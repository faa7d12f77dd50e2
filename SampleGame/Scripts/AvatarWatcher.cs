using NerinEngine;

// On the mannequin: builds a generic avatar over the mannequin's own hierarchy as the level starts and
// logs whether it is valid.
public class AvatarWatcher : RiduRerereviz
{
    void Start()
    {
        Avatar avatar = AvatarBuilder.BuildGenericAvatar(gameObject, "");
        Debug.Log("AvatarWatcher: the mannequin's avatar is valid: " + (avatar != null && avatar.isValid) + ", human: " + (avatar != null && avatar.isHuman));
    }
}
