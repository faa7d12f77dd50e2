#pragma once
// MovieTexture: a texture showing an Ogg Theora movie, with the movie's Vorbis sound track played through
// an audio clip. The movie is either stored in the asset (m_MovieData) or streamed from a download that
// is still arriving. The texture owns the playback that decodes into it; it "has a movie" once the
// playback parsed headers with audio or video. Loading is lazy and retried: AwakeFromLoad, Play and
// ReadyToPlay try to load while there is no movie, so a download that was too short becomes loadable
// later. Replacing the stored bytes drops the loaded movie (the playback never reads freed bytes); it
// loads again on the next Play. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Movies/BaseVideoTexture.h"
#include "Runtime/Movies/MoviePlayback.h"
#include "Runtime/Utilities/dynamic_array.h"

class IDownloadStream;

class MovieTexture : public BaseVideoTexture
{
    NERIN_DECLARE_OBJECT(MovieTexture, BaseVideoTexture)
    DECLARE_OBJECT_SERIALIZE(MovieTexture)
public:
    MovieTexture(MemLabelId label, ObjectCreationMode mode);
    ~MovieTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The texture keeps its clip alive.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }
    // With a movie: the device texture and CPU buffer are released, or rebuilt and uploaded; the
    // playback is not touched.
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    void Update() override;
    // Loads first when there is no movie yet; nothing when there still is none.
    void Play() override;
    void Pause() override;
    // Stops and rewinds.
    void Stop() override;
    void Rewind();
    // The playback's playing flag with a movie, else false.
    bool IsPlaying() const override;
    // A stored movie once its headers parse; a streamed one once the download's remaining time is below
    // the movie's duration (estimated from size, progress and bit rate when the movie does not tell)
    // with a margin of 10 %, or, when the duration cannot be known, once the download is done.
    bool ReadyToPlay();
    bool HasMovie() const { return m_MoviePlayback.MovieHasAudio() || m_MoviePlayback.MovieHasVideo(); }

    bool GetLoop() const { return m_MoviePlayback.GetLoop(); }
    void SetLoop(bool loop) { m_MoviePlayback.SetLoop(loop); }
    // Seconds; -1 when unknown.
    float GetMovieDuration() const { return m_MoviePlayback.GetMovieDuration(); }
    PPtr<Object> GetMovieAudioClip() const { return m_AudioClip; }
    // Stores the clip (an AudioClip) and links it with the playback; null unlinks.
    void SetMovieAudioClip(Object* clip);
    // Replaces the stored movie with a copy of the bytes.
    void SetMovieData(const uint8_t* data, size_t size);
    const dynamic_array<uint8_t>& GetMovieData() const { return m_MovieData; }
    // Streams from the download (retained), with a new clip for its sound track when audio can play;
    // null goes back to the stored movie without a clip.
    void InitStream(IDownloadStream* download);
    IDownloadStream* GetStreamData() const { return m_StreamData; }
    MoviePlayback& GetMoviePlayback() { return m_MoviePlayback; }

private:
    void TryLoadMovie();
    // Drops the loaded movie before the stored bytes change.
    void ForgetStoredMovie();

    dynamic_array<uint8_t> m_MovieData;
    MoviePlayback m_MoviePlayback;
    PPtr<Object> m_AudioClip;
    IDownloadStream* m_StreamData;
};

template <class TransferFunction> void MovieTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    bool loop = m_MoviePlayback.GetLoop();
    transfer.Transfer(loop, "m_Loop");
    m_MoviePlayback.SetLoop(loop);
    transfer.Align();
    transfer.TransferWithTypeString(m_AudioClip, "m_AudioClip", "PPtr<AudioClip>", TransferMetaFlags(16));
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        if constexpr (TransferFunction::IsReading())
            ForgetStoredMovie();
        transfer.Transfer(m_MovieData, "m_MovieData", kHideInEditorMask);
        transfer.Align();
        int32_t colorSpace = int32_t(m_ColorSpace);
        transfer.Transfer(colorSpace, "m_ColorSpace", kHideInEditorMask);
        if constexpr (TransferFunction::IsReading())
            m_ColorSpace = TextureColorSpace(colorSpace);
    }
}

void RegisterClass_MovieTexture();
