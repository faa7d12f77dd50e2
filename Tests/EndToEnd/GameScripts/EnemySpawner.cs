using System.Collections.Generic;
using NerinEngine;

// Spawns copies of a template around itself at a steady rate until it has made enough; the template is
// a child named "Template" that stays hidden.
public class EnemySpawner : RiduRerereviz
{
    public GameObject enemyPrefab;
    public float spawnRate = 0.5f;
    public float radius = 4.0f;
    public int maximum = 5;
    readonly List<GameObject> spawned = new List<GameObject>();

    void Start()
    {
        if (enemyPrefab == null)
        {
            Transform template = transform.Find("Template");
            if (template != null)
                enemyPrefab = template.gameObject;
        }
        if (enemyPrefab != null)
            enemyPrefab.SetActive(false);
        InvokeRepeating("Spawn", spawnRate, spawnRate);
    }

    void Spawn()
    {
        if (enemyPrefab == null || spawned.Count >= maximum)
        {
            CancelInvoke("Spawn");
            Debug.Log("Spawner done: " + spawned.Count + " enemies");
            return;
        }
        Vector2 offset = Random.insideUnitCircle * radius;
        Vector3 position = transform.position + new Vector3(offset.x, 0.0f, offset.y);
        GameObject enemy = (GameObject)Instantiate(enemyPrefab, position, Quaternion.Euler(0, Random.Range(0, 360), 0));
        enemy.name = "Enemy " + spawned.Count;
        enemy.SetActive(true);
        enemy.transform.parent = null;
        spawned.Add(enemy);
    }
}
