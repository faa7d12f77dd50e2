using System;
using NerinEngine;

// The audio bindings from C#: each method makes its calls and reports them through Checks.
public static class AudioScripts
{
    static string Catch(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().Name; }
    }

    public static string SettingsCalls()
    {
        Checks c = new Checks();
        c.Add("driverCaps", (int)AudioSettings.driverCaps);
        c.Add("speakerMode", (int)AudioSettings.speakerMode);
        c.Add("outputSampleRate", AudioSettings.outputSampleRate);
        c.Add("dspTime not negative", AudioSettings.dspTime >= 0.0);
        int length, count;
        AudioSettings.SetDSPBufferSize(10, 4);
        AudioSettings.GetDSPBufferSize(out length, out count);
        c.Add("SetDSPBufferSize 10 4", length + " x " + count);
        AudioSettings.SetDSPBufferSize(100000, 4);
        AudioSettings.GetDSPBufferSize(out length, out count);
        c.Add("SetDSPBufferSize 100000 4", length + " x " + count);
        AudioSettings.SetDSPBufferSize(512, 4);
        AudioSettings.GetDSPBufferSize(out length, out count);
        c.Add("SetDSPBufferSize 512 4", length + " x " + count);
        return c.ToString();
    }

    public static void SetDSPBufferSize(int length, int count) { AudioSettings.SetDSPBufferSize(length, count); }
    public static void SetOutputSampleRate(int rate) { AudioSettings.outputSampleRate = rate; }
    public static void SetSpeakerMode(int mode) { AudioSettings.speakerMode = (AudioSpeakerMode)mode; }

    public static string ClipCalls(AudioClip clip)
    {
        Checks c = new Checks();
        c.Add("length", clip.length);
        c.Add("samples", clip.samples);
        c.Add("channels", clip.channels);
        c.Add("frequency", clip.frequency);
        c.Add("isReadyToPlay", clip.isReadyToPlay);
        float[] data = new float[1001];
        for (int i = 0; i < data.Length; ++i)
            data[i] = 7.0F;
        clip.GetData(data, 0);
        c.Add("GetData 1001 last touched", data[1000] != 7.0F);
        c.Add("GetData 1001 frame 499 touched", data[999] != 7.0F);
        float[] written = new float[6] { 0.5F, -0.5F, 0.25F, -0.25F, 0.75F, 7.0F };
        clip.SetData(written, 10);
        float[] read = new float[6];
        clip.GetData(read, 10);
        c.Add("SetData then GetData", read[0] + " " + read[1] + " " + read[2] + " " + read[3] + " " + read[4]);
        c.Add("SetData 5 floats ignores the half frame", read[5] != 7.0F);
        c.Add("GetData null", Catch(() => clip.GetData(null, 0)));
        AudioClip none = null;
        c.Add("GetData on null clip", Catch(() => none.GetData(new float[4], 0)));
        c.Add("samples of null clip", Catch(() => { int s = none.samples; }));
        AudioClip made = AudioClip.Create("made", 100, 1, 22050, false, false);
        c.Add("Create", made != null);
        return c.ToString();
    }

    public static string ListenerCalls(AudioListener listener, AudioListener destroyed)
    {
        Checks c = new Checks();
        AudioListener.volume = 0.5F;
        c.Add("volume", AudioListener.volume);
        AudioListener.pause = true;
        c.Add("pause", AudioListener.pause);
        double first = AudioSettings.dspTime;
        c.Add("dspTime frozen while paused", AudioSettings.dspTime == first);
        AudioListener.pause = false;
        c.Add("pause after false", AudioListener.pause);
        listener.velocityUpdateMode = AudioVelocityUpdateMode.Dynamic;
        c.Add("velocityUpdateMode", listener.velocityUpdateMode);
        c.Add("velocityUpdateMode destroyed", Catch(() => destroyed.velocityUpdateMode = AudioVelocityUpdateMode.Fixed));
        float[] samples = new float[] { 3.0F, 3.0F };
        AudioListener.GetOutputData(samples, 0);
        c.Add("GetOutputData of the output so far", samples[0] + " " + samples[1]);
        samples = new float[] { 3.0F, 3.0F };
        AudioListener.GetSpectrumData(samples, 0, FFTWindow.Hamming);
        c.Add("GetSpectrumData of 2 refused", samples[0] + " " + samples[1]);
        AudioListener.GetOutputData(null, 0);
        c.Add("GetOutputData null", "done");
        return c.ToString();
    }

    public static string MicrophoneCalls()
    {
        Checks c = new Checks();
        c.Add("devices", Microphone.devices.Length);
        c.Add("Start", Microphone.Start(null, false, 10, 44100));
        c.Add("Start length 0", Microphone.Start("", true, 0, 44100));
        c.Add("Start frequency 0", Microphone.Start("", true, 10, 0));
        c.Add("IsRecording", Microphone.IsRecording(null));
        c.Add("GetPosition", Microphone.GetPosition("unknown"));
        int min, max;
        Microphone.GetDeviceCaps(null, out min, out max);
        c.Add("GetDeviceCaps", min + " " + max);
        Microphone.End(null);
        c.Add("End", "done");
        return c.ToString();
    }

    public static string SourceProperties(AudioSource s, AudioClip clip)
    {
        Checks c = new Checks();
        s.volume = 0.25F; c.Add("volume", s.volume);
        s.pitch = 1.5F; c.Add("pitch", s.pitch);
        s.loop = true; c.Add("loop", s.loop);
        s.ignoreListenerVolume = true; c.Add("ignoreListenerVolume", s.ignoreListenerVolume);
        s.playOnAwake = false; c.Add("playOnAwake", s.playOnAwake);
        s.ignoreListenerPause = true; c.Add("ignoreListenerPause", s.ignoreListenerPause);
        s.velocityUpdateMode = AudioVelocityUpdateMode.Fixed; c.Add("velocityUpdateMode", s.velocityUpdateMode);
        s.panLevel = 0.75F; c.Add("panLevel", s.panLevel);
        s.bypassEffects = true; c.Add("bypassEffects", s.bypassEffects);
        s.bypassListenerEffects = true; c.Add("bypassListenerEffects", s.bypassListenerEffects);
        s.bypassReverbZones = true; c.Add("bypassReverbZones", s.bypassReverbZones);
        s.dopplerLevel = 2.0F; c.Add("dopplerLevel", s.dopplerLevel);
        s.spread = 90.0F; c.Add("spread", s.spread);
        s.priority = 7; c.Add("priority", s.priority);
        s.mute = true; c.Add("mute", s.mute);
        s.minDistance = 2.0F; c.Add("minDistance", s.minDistance);
        s.maxDistance = 300.0F; c.Add("maxDistance", s.maxDistance);
        s.pan = -0.5F; c.Add("pan", s.pan);
        s.rolloffMode = AudioRolloffMode.Linear; c.Add("rolloffMode", s.rolloffMode);
        s.clip = clip; c.Add("clip", s.clip == clip);
        s.timeSamples = 4410; c.Add("timeSamples", s.timeSamples);
        s.time = 0.5F; c.Add("time", s.time);
        s.clip = null; c.Add("clip after null", s.clip == null);
        return c.ToString();
    }

    public static string SourcePitchAndRemoved(AudioSource s, AudioSource destroyed)
    {
        Checks c = new Checks();
        s.pitch = 2.0F;
        s.pitch = float.NaN; c.Add("pitch after NaN", s.pitch);
        s.pitch = float.PositiveInfinity; c.Add("pitch after +infinity", s.pitch);
        s.pitch = float.NegativeInfinity; c.Add("pitch after -infinity", s.pitch);
        c.Add("pitch NaN on destroyed", Catch(() => destroyed.pitch = float.NaN));
        c.Add("pitch 1 on destroyed", Catch(() => destroyed.pitch = 1.0F));
#pragma warning disable 612, 618
        c.Add("minVolume", destroyed.minVolume);
        c.Add("maxVolume", destroyed.maxVolume);
        c.Add("rolloffFactor", destroyed.rolloffFactor);
        destroyed.minVolume = 1.0F;
        destroyed.maxVolume = 1.0F;
        destroyed.rolloffFactor = 1.0F;
#pragma warning restore 612, 618
        return c.ToString();
    }

    public static void Play(AudioSource s, long delay) { s.Play((ulong)delay); }
    public static void PlayDelayed(AudioSource s, float delay) { s.PlayDelayed(delay); }
    public static void PlayScheduled(AudioSource s, double time) { s.PlayScheduled(time); }

    public static string SourcePlayback(AudioSource s, AudioClip clip, AudioSource destroyed, AudioClip destroyedClip)
    {
        Checks c = new Checks();
        s.clip = clip;
        s.Play();
        c.Add("isPlaying after Play", s.isPlaying);
        s.Pause();
        c.Add("isPlaying after Pause", s.isPlaying);
        s.Play();
        s.Stop();
        c.Add("isPlaying after Stop", s.isPlaying);
        s.SetScheduledStartTime(1.0);
        s.SetScheduledEndTime(2.0);
        float[] samples = new float[] { 3.0F, 3.0F };
        s.GetOutputData(samples, 0);
        c.Add("GetOutputData stopped untouched", samples[0] + " " + samples[1]);
        s.GetSpectrumData(samples, 0, FFTWindow.Rectangular);
        c.Add("GetSpectrumData stopped untouched", samples[0] + " " + samples[1]);
        c.Add("PlayOneShot null clip destroyed source", Catch(() => destroyed.PlayOneShot(null)));
        c.Add("PlayOneShot destroyed clip destroyed source", Catch(() => destroyed.PlayOneShot(destroyedClip)));
        c.Add("PlayOneShot clip destroyed source", Catch(() => destroyed.PlayOneShot(clip)));
        c.Add("PlayOneShot null clip", Catch(() => s.PlayOneShot(null, 0.5F)));
        c.Add("PlayOneShot clip", Catch(() => s.PlayOneShot(clip, 0.5F)));
        c.Add("Play on destroyed", Catch(() => destroyed.Play()));
        c.Add("isPlaying on destroyed", Catch(() => { bool b = destroyed.isPlaying; }));
        return c.ToString();
    }

    public static string ReverbZoneCalls(AudioReverbZone z)
    {
        Checks c = new Checks();
        z.minDistance = 5.0F; c.Add("minDistance", z.minDistance);
        z.maxDistance = 20.0F; c.Add("maxDistance", z.maxDistance);
        z.reverbPreset = AudioReverbPreset.User; c.Add("reverbPreset", z.reverbPreset);
        z.room = -500; c.Add("room", z.room);
        z.roomHF = -200; c.Add("roomHF", z.roomHF);
        z.roomLF = -100; c.Add("roomLF", z.roomLF);
        z.decayTime = 2.5F; c.Add("decayTime", z.decayTime);
        z.decayHFRatio = 0.5F; c.Add("decayHFRatio", z.decayHFRatio);
        z.reflections = -300; c.Add("reflections", z.reflections);
        z.reflectionsDelay = 0.25F; c.Add("reflectionsDelay 0.25", z.reflectionsDelay);
        z.reflectionsDelay = 2.0F; c.Add("reflectionsDelay 2", z.reflectionsDelay);
        z.reverb = 100; c.Add("reverb", z.reverb);
        z.reverbDelay = 0.05F; c.Add("reverbDelay", z.reverbDelay);
        z.reverbDelay = 1.0F; c.Add("reverbDelay 1", z.reverbDelay);
        z.HFReference = 4000.0F; c.Add("HFReference", z.HFReference);
        z.LFReference = 200.0F; c.Add("LFReference", z.LFReference);
        z.roomRolloffFactor = 3.0F; c.Add("roomRolloffFactor", z.roomRolloffFactor);
        z.diffusion = 50.0F; c.Add("diffusion", z.diffusion);
        z.density = 60.0F; c.Add("density", z.density);
        z.room = 5000; c.Add("room clamped", z.room);
        c.Add("room on null", Catch(() => { AudioReverbZone none = null; none.room = 1; }));
        return c.ToString();
    }

    public static string FilterCalls(AudioLowPassFilter low, AudioHighPassFilter high, AudioDistortionFilter distortion,
                                     AudioEchoFilter echo, AudioChorusFilter chorus, AudioReverbFilter reverb, AudioChorusFilter destroyedChorus)
    {
        Checks c = new Checks();
        low.cutoffFrequency = 1234.5F; c.Add("low cutoffFrequency", low.cutoffFrequency);
        low.lowpassResonaceQ = 20.0F; c.Add("low lowpassResonaceQ", low.lowpassResonaceQ);
        high.cutoffFrequency = -5.0F; c.Add("high cutoffFrequency", high.cutoffFrequency);
        high.highpassResonaceQ = 3.0F; c.Add("high highpassResonaceQ", high.highpassResonaceQ);
        distortion.distortionLevel = 2.0F; c.Add("distortionLevel", distortion.distortionLevel);
        echo.delay = 499.9F; c.Add("echo delay 499.9", echo.delay);
        echo.decayRatio = 0.25F; c.Add("echo decayRatio", echo.decayRatio);
        echo.dryMix = 0.75F; c.Add("echo dryMix", echo.dryMix);
        echo.wetMix = 0.5F; c.Add("echo wetMix", echo.wetMix);
        chorus.dryMix = 0.1F; c.Add("chorus dryMix", chorus.dryMix);
        chorus.wetMix1 = 0.2F; c.Add("chorus wetMix1", chorus.wetMix1);
        chorus.wetMix2 = 0.3F; c.Add("chorus wetMix2", chorus.wetMix2);
        chorus.wetMix3 = 0.4F; c.Add("chorus wetMix3", chorus.wetMix3);
        chorus.delay = 50.0F; c.Add("chorus delay", chorus.delay);
        chorus.rate = 1.5F; c.Add("chorus rate", chorus.rate);
        chorus.depth = 0.6F; c.Add("chorus depth", chorus.depth);
        chorus.feedback = 0.9F; c.Add("chorus feedback", chorus.feedback);
        c.Add("destroyed chorus feedback", destroyedChorus.feedback);
        destroyedChorus.feedback = 1.0F;
        c.Add("destroyed chorus dryMix", Catch(() => { float f = destroyedChorus.dryMix; }));
        reverb.reverbPreset = AudioReverbPreset.User; c.Add("reverb reverbPreset", reverb.reverbPreset);
        reverb.dryLevel = -100.0F; c.Add("reverb dryLevel", reverb.dryLevel);
        reverb.room = -1000.0F; c.Add("reverb room", reverb.room);
        reverb.roomHF = -200.0F; c.Add("reverb roomHF", reverb.roomHF);
        reverb.roomRolloff = 2.0F; c.Add("reverb roomRolloff", reverb.roomRolloff);
        reverb.decayTime = 3.0F; c.Add("reverb decayTime", reverb.decayTime);
        reverb.decayHFRatio = 0.7F; c.Add("reverb decayHFRatio", reverb.decayHFRatio);
        reverb.reflectionsLevel = -500.0F; c.Add("reverb reflectionsLevel", reverb.reflectionsLevel);
        reverb.reflectionsDelay = 0.1F; c.Add("reverb reflectionsDelay", reverb.reflectionsDelay);
        reverb.reverbLevel = 50.0F; c.Add("reverb reverbLevel", reverb.reverbLevel);
        reverb.reverbDelay = 0.05F; c.Add("reverb reverbDelay", reverb.reverbDelay);
        reverb.diffusion = 80.0F; c.Add("reverb diffusion", reverb.diffusion);
        reverb.density = 90.0F; c.Add("reverb density", reverb.density);
        reverb.hfReference = 5000.0F; c.Add("reverb hfReference", reverb.hfReference);
        reverb.roomLF = -50.0F; c.Add("reverb roomLF", reverb.roomLF);
        reverb.lFReference = 250.0F; c.Add("reverb lFReference", reverb.lFReference);
        return c.ToString();
    }
}

// Script-generated clips: the reader writes a ramp of the frame index, the position callback notes where
// reading restarts. The counters are read by the test, also while the kit's stream thread calls in.
public static class AudioScriptClips
{
    static int s_Next;
    static volatile int s_ReaderCalls;
    static volatile int s_LongestPart;
    static volatile int s_LastPosition = -1;
    static volatile bool s_Throw;

    static void Reader(float[] data)
    {
        if (s_Throw)
            throw new InvalidOperationException("reader refused");
        for (int i = 0; i < data.Length; ++i)
            data[i] = (s_Next++ % 1000) / 1000.0F;
        if (data.Length > s_LongestPart)
            s_LongestPart = data.Length;
        s_ReaderCalls = s_ReaderCalls + 1;
    }
    static void Position(int position)
    {
        s_Next = position * 2;
        s_LastPosition = position;
    }

    public static void Reset(bool throwing)
    {
        s_Next = 0;
        s_ReaderCalls = 0;
        s_LongestPart = 0;
        s_LastPosition = -1;
        s_Throw = throwing;
    }
    public static AudioClip Make(int lengthSamples, int channels, bool stream)
    {
        return AudioClip.Create("tone", lengthSamples, channels, 44100, false, stream, Reader, Position);
    }
    public static AudioClip MakeWithoutReader() { return AudioClip.Create("plain", 100, 1, 22050, true, false); }
    static string Refused(Func<AudioClip> make)
    {
        try { make(); return "made"; }
        catch (ArgumentException e) { return e.Message; }
    }
    public static string BadSizes()
    {
        Checks c = new Checks();
        c.Add("length 0", Refused(() => AudioClip.Create("bad", 0, 1, 44100, false, false)));
        c.Add("channels 0", Refused(() => AudioClip.Create("bad", 10, 0, 44100, false, false)));
        c.Add("frequency -1", Refused(() => AudioClip.Create("bad", 10, 1, -1, false, false)));
        AudioClip huge = AudioClip.Create("huge", int.MaxValue, 2, 44100, false, false);
        c.Add("too long has no samples", huge.samples);
        NerinEngine.Object.DestroyImmediate(huge);
        return c.ToString();
    }
    public static int ReaderCalls() { return s_ReaderCalls; }
    public static int LongestPart() { return s_LongestPart; }
    public static int LastPosition() { return s_LastPosition; }

    public static string Read(AudioClip clip, int floats, int offsetSamples)
    {
        float[] data = new float[floats];
        clip.GetData(data, offsetSamples);
        return string.Join(" ", Array.ConvertAll(data, v => v.ToString("0.###")));
    }
}

// A script audio filter: every sample of the block becomes 0.25, unless told to throw.
public class ConstantFilter : RiduRerereviz
{
    public static volatile int Calls;
    public static volatile int LastLength;
    public static volatile int LastChannels;
    public static volatile bool Throw;
    public static volatile bool SameArray;
    static float[] s_Last;

    void OnAudioFilterRead(float[] data, int channels)
    {
        if (s_Last != null && !ReferenceEquals(s_Last, data))
            SameArray = false;
        s_Last = data;
        LastLength = data.Length;
        LastChannels = channels;
        Calls = Calls + 1;
        if (Throw)
            throw new InvalidOperationException("filter refused");
        for (int i = 0; i < data.Length; ++i)
            data[i] = 0.25F;
    }

    public static void Reset(bool throwing)
    {
        Calls = 0;
        Throw = throwing;
        SameArray = true;
        s_Last = null;
    }
}

public static class AudioScriptFilters
{
    // A looping source playing a generated clip of constant 0.5, filtered by a ConstantFilter.
    public static GameObject Make()
    {
        AudioClip clip = AudioClip.Create("half", 48000, 1, 48000, false, false, data => { for (int i = 0; i < data.Length; ++i) data[i] = 0.5F; });
        GameObject go = new GameObject("filtered");
        AudioSource source = go.AddComponent<AudioSource>();
        source.clip = clip;
        source.loop = true;
        go.AddComponent<ConstantFilter>();
        source.Play();
        return go;
    }
    // A source without a clip playing its ConstantFilter as its sound.
    public static GameObject MakeClipless()
    {
        GameObject go = new GameObject("generator");
        AudioSource source = go.AddComponent<AudioSource>();
        go.AddComponent<ConstantFilter>();
        source.Play();
        return go;
    }
    public static bool IsPlaying(GameObject go) { return go.GetComponent<AudioSource>().isPlaying; }
    public static void Replay(GameObject go) { go.GetComponent<AudioSource>().Play(); }
    public static void SetThrow(bool throwing) { ConstantFilter.Throw = throwing; }
    public static void SetEnabled(GameObject go, bool enabled) { go.GetComponent<ConstantFilter>().enabled = enabled; }
    public static int Calls() { return ConstantFilter.Calls; }
    public static string Seen() { return ConstantFilter.LastLength + " " + ConstantFilter.LastChannels + " " + ConstantFilter.SameArray; }
}
