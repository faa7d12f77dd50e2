using NerinEngine;

// The options screen: quality level and volume, kept in the player preferences between runs.
public class GameSettings : RiduRerereviz
{
    public bool showMenu;
    float volume;
    int quality;

    void Start()
    {
        volume = PlayerPrefs.GetFloat("Volume", 0.8f);
        quality = PlayerPrefs.GetInt("Quality", QualitySettings.GetQualityLevel());
        Apply();
        Debug.Log("Settings: quality " + QualitySettings.names[QualitySettings.GetQualityLevel()] + " volume " + AudioListener.volume.ToString("F1"));
    }

    void Apply()
    {
        AudioListener.volume = volume;
        QualitySettings.SetQualityLevel(Mathf.Clamp(quality, 0, QualitySettings.names.Length - 1));
        PlayerPrefs.SetFloat("Volume", volume);
        PlayerPrefs.SetInt("Quality", quality);
    }

    void OnGUI()
    {
        if (!showMenu)
            return;
        GUILayout.BeginArea(new Rect(10, 10, 250, 200));
        GUILayout.Label("Volume");
        float newVolume = GUILayout.HorizontalSlider(volume, 0.0f, 1.0f);
        GUILayout.Label("Quality");
        int newQuality = GUILayout.SelectionGrid(quality, QualitySettings.names, 2);
        GUILayout.EndArea();
        if (newVolume != volume || newQuality != quality)
        {
            volume = newVolume;
            quality = newQuality;
            Apply();
        }
    }
}
