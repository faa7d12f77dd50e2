using NerinEngine;

// Counts the level's objects by tag, as a game's director does before a round: enemies and pickups by
// the game's own tags, the player by its built-in tag, and the camera scripts reach as Camera.main; then
// the layers they are on, by name.
public class TagCensus : RiduRerereviz
{
    void Start()
    {
        GameObject[] enemies = GameObject.FindGameObjectsWithTag("Enemy");
        GameObject[] pickups = GameObject.FindGameObjectsWithTag("Pickup");
        GameObject player = GameObject.FindWithTag("Player");
        Camera main = Camera.main;
        Debug.Log("TagCensus: enemies " + enemies.Length + ", pickups " + pickups.Length + ", player "
                  + (player != null ? player.name : "none") + ", main camera " + (main != null ? main.name : "none")
                  + ", the boss is tagged " + GameObject.Find("Boss").tag);
        int enemyLayer = LayerMask.NameToLayer("Enemies");
        Debug.Log("TagCensus: layer Enemies is " + enemyLayer + " (" + LayerMask.LayerToName(enemyLayer) + "), grunt " + GameObject.Find("Grunt A").layer
                  + ", coin " + GameObject.Find("Coin").layer + ", boss " + GameObject.Find("Boss").layer + ", hero " + GameObject.Find("Hero").layer);
    }
}
