using NerinEngine;

// The weapons are the children of this object: one is active at a time, chosen with the number keys or
// the mouse wheel.
public class WeaponSwitcher : RiduRerereviz
{
    public int selected = 0;

    void Start()
    {
        Select(selected);
    }

    void Update()
    {
        int previous = selected;
        if (Input.GetAxis("Mouse ScrollWheel") > 0.0f)
            selected = (selected + 1) % transform.childCount;
        if (Input.GetAxis("Mouse ScrollWheel") < 0.0f)
            selected = (selected + transform.childCount - 1) % transform.childCount;
        for (int i = 0; i < Mathf.Min(9, transform.childCount); i++)
            if (Input.GetKeyDown((i + 1).ToString()))
                selected = i;
        if (selected != previous)
            Select(selected);
    }

    void Select(int index)
    {
        int i = 0;
        foreach (Transform weapon in transform)
        {
            weapon.gameObject.SetActive(i == index);
            i++;
        }
        Debug.Log("Selected weapon " + transform.GetChild(index).name + " of " + transform.childCount);
    }
}
