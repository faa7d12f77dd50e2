using NerinEngine;

// Spawns a prop loaded from the game's resources by name, with the material that goes with it.
public class ResourceSpawner : RiduRerereviz
{
    public string prefabName = "Props/Barrel";
    public string materialName = "Materials/Rust";

    void Start()
    {
        GameObject prefab = Resources.Load<GameObject>(prefabName);
        Material material = Resources.Load(materialName, typeof(Material)) as Material;
        if (prefab == null)
        {
            Debug.LogWarning("No prefab at " + prefabName + ", making a cylinder instead");
            prefab = GameObject.CreatePrimitive(PrimitiveType.Cylinder);
            prefab.SetActive(false);
        }
        GameObject prop = Instantiate(prefab, transform.position, transform.rotation) as GameObject;
        prop.SetActive(true);
        if (material != null)
            prop.renderer.sharedMaterial = material;
        Texture2D[] textures = Resources.LoadAll<Texture2D>("Textures");
        Debug.Log("Spawned " + prop.name + " with " + textures.Length + " textures available");
    }
}
