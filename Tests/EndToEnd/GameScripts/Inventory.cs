using System.Collections.Generic;
using NerinEngine;

// The items the player carries, counted by name, with a list the player can toggle on screen.
public class Inventory : RiduRerereviz
{
    [System.Serializable]
    public class Item
    {
        public string name;
        public int count;
        public Texture2D icon;
    }

    public List<Item> items = new List<Item>();
    public KeyCode toggleKey = KeyCode.I;
    bool visible;

    public void Add(string itemName, int count)
    {
        Item item = items.Find(i => i.name == itemName);
        if (item == null)
        {
            item = new Item();
            item.name = itemName;
            items.Add(item);
        }
        item.count += count;
        Debug.Log("Carrying " + item.count + " " + itemName);
    }

    void OnPickup(int value) { Add("coin", value); }

    void Update()
    {
        if (Input.GetKeyDown(toggleKey))
            visible = !visible;
    }

    void OnGUI()
    {
        if (!visible)
            return;
        GUILayout.BeginArea(new Rect(10, 10, 200, 300), GUI.skin.box);
        foreach (Item item in items)
        {
            GUILayout.BeginHorizontal();
            if (item.icon != null)
                GUILayout.Label(item.icon, GUILayout.Width(32), GUILayout.Height(32));
            GUILayout.Label(item.name + " x" + item.count);
            GUILayout.EndHorizontal();
        }
        GUILayout.EndArea();
    }
}
