using System;
using NerinEngine;

// On the main camera: loads the Ogg movie named by MOVIE_FILE through a file:// download, plays it with the
// frame clock at 10 frames a second (Time.captureFramerate, so that the movie advances one frame per
// player frame whatever the machine's speed), pauses it eight frames later, takes "shot.png" in the
// working folder (the data folder) two frames after that and quits. The GUI draws the movie texture at its
// own size in the screen's top left corner with Graphics.DrawTexture. Gives up after 60 seconds.
public class PlayMovie : RiduRerereviz
{
    WWW download;
    MovieTexture movie;
    int frames;
    int playedAt = -1;

    void Start()
    {
        Time.captureFramerate = 10;
        download = new WWW("file://" + Environment.GetEnvironmentVariable("MOVIE_FILE"));
    }

    void Update()
    {
        ++frames;
        if (movie == null && download.isDone)
        {
            if (!string.IsNullOrEmpty(download.error))
                Debug.Log("PlayMovie: the download failed: " + download.error);
            movie = download.movie;
        }
        if (movie != null && playedAt < 0 && movie.isReadyToPlay)
        {
            movie.Play();
            playedAt = frames;
            Debug.Log("PlayMovie: playing " + movie.width + " x " + movie.height);
        }
        if (playedAt >= 0 && frames == playedAt + 8)
            movie.Pause();
        if (playedAt >= 0 && frames == playedAt + 10)
        {
            Debug.Log("PlayMovie: shot, playing " + movie.isPlaying);
            Application.CaptureScreenshot("shot.png");
        }
        if ((playedAt >= 0 && frames == playedAt + 16) || Time.realtimeSinceStartup > 60)
        {
            if (playedAt < 0)
                Debug.Log("PlayMovie: the movie never became ready");
            Application.Quit();
        }
    }

    void OnGUI()
    {
        if (movie != null && playedAt >= 0 && Event.current.type == EventType.Repaint)
            Graphics.DrawTexture(new Rect(0, 0, movie.width, movie.height), movie);
    }
}
