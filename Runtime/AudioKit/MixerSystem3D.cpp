// 3D placement: the listener, distance and cone gains, Doppler and panning over the speakers.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>

namespace audiokit
{
static_assert(sizeof(PlacementInputs) == 20 * sizeof(float), "placement inputs are compared as bytes: no padding");

int MixerSystem::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (dopplerScale != m_DopplerScale || distanceFactor != m_DistanceFactor || rolloffScale != m_RolloffScale)
        ++m_ListenerChanges;
    m_DopplerScale = dopplerScale;
    m_DistanceFactor = distanceFactor;
    m_RolloffScale = rolloffScale;
    return kAudioKitOk;
}

int MixerSystem::Set3DListenerAttributes(int listener, const AudioKitVector* position, const AudioKitVector* velocity, const AudioKitVector* forward,
                            const AudioKitVector* up)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (listener != 0)
        return Fail(kAudioKitErrInvalidParam, "Set3DListenerAttributes");
    // The listener is set every frame, mostly where it was.
    const auto set = [this](AudioKitVector& to, const AudioKitVector* from) {
        if (from != nullptr && std::memcmp(&to, from, sizeof(to)) != 0)
        {
            to = *from;
            ++m_ListenerChanges;
        }
    };
    set(m_ListenerPosition, position);
    set(m_ListenerVelocity, velocity);
    set(m_ListenerForward, forward);
    set(m_ListenerUp, up);
    return kAudioKitOk;
}

int MixerSystem::Get3DListenerAttributes(int listener, AudioKitVector* position, AudioKitVector* velocity, AudioKitVector* forward,
                            AudioKitVector* up)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (listener != 0)
        return Fail(kAudioKitErrInvalidParam, "Get3DListenerAttributes");
    if (position != nullptr)
        *position = m_ListenerPosition;
    if (velocity != nullptr)
        *velocity = m_ListenerVelocity;
    if (forward != nullptr)
        *forward = m_ListenerForward;
    if (up != nullptr)
        *up = m_ListenerUp;
    return kAudioKitOk;
}

float MixerSystem::DistanceGain(size_t index, ChannelSlot& c)
{
    const float dx = c.position.x - m_ListenerPosition.x, dy = c.position.y - m_ListenerPosition.y,
                dz = c.position.z - m_ListenerPosition.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if ((c.sound->mode & kAudioKit3DCustomRolloff) != 0 && m_RolloffCallback != nullptr)
    {
        const float gain = m_RolloffCallback(*this, AudioKitChannel{m_Channels.IdOfSlot(uint32_t(index))}, distance);
        return std::isfinite(gain) ? gain : 0.0F;
    }
    const float d = std::clamp(distance, c.minDistance, std::max(c.minDistance, c.maxDistance));
    return d > 0.0F ? c.minDistance / d : 1.0F;
}

float MixerSystem::Dot(const AudioKitVector& a, const AudioKitVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z; 
}

float MixerSystem::Length(const AudioKitVector& a)
{
    return std::sqrt(Dot(a, a)); 
}

AudioKitVector MixerSystem::Scaled(const AudioKitVector& a, float s)
{
    return AudioKitVector{a.x * s, a.y * s, a.z * s}; 
}

AudioKitVector MixerSystem::Cross(const AudioKitVector& a, const AudioKitVector& b)
{
    return AudioKitVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

AudioKitVector MixerSystem::ToListener(const ChannelSlot& c, float* distance) const
{
    const AudioKitVector d{m_ListenerPosition.x - c.position.x, m_ListenerPosition.y - c.position.y, m_ListenerPosition.z - c.position.z};
    *distance = Length(d);
    return *distance > 1e-6F ? Scaled(d, 1.0F / *distance) : AudioKitVector();
}

float MixerSystem::Azimuth(const ChannelSlot& c) const
{
    AudioKitVector forward = m_ListenerForward, up = m_ListenerUp;
    AudioKitVector right = Cross(up, forward);
    if (Length(forward) <= 1e-6F || Length(right) <= 1e-6F)
    {
        forward = AudioKitVector{0.0F, 0.0F, 1.0F};
        right = AudioKitVector{1.0F, 0.0F, 0.0F};
    }
    const AudioKitVector d{c.position.x - m_ListenerPosition.x, c.position.y - m_ListenerPosition.y, c.position.z - m_ListenerPosition.z};
    const float x = Dot(d, right) / Length(right), z = Dot(d, forward) / Length(forward);
    if (std::fabs(x) <= 1e-6F && std::fabs(z) <= 1e-6F)
        return 0.0F;
    return std::atan2(x, z) * 57.29577951308232F;
}

float MixerSystem::DopplerFactor(const ChannelSlot& c) const
{
    float distance = 0.0F;
    const AudioKitVector toListener = ToListener(c, &distance);
    const float k = c.dopplerLevel * m_DopplerScale;
    if (distance <= 1e-6F || k == 0.0F)
        return 1.0F;
    const float speed = kAudioKitSpeedOfSound * (m_DistanceFactor > 0.0F ? m_DistanceFactor : 1.0F);
    const float sourceClosing = Dot(c.velocity, toListener) * k;
    const float listenerClosing = -Dot(m_ListenerVelocity, toListener) * k;
    const float factor = std::max(0.0F, speed + listenerClosing) / std::max(0.01F * speed, speed - sourceClosing);
    return std::isfinite(factor) ? factor : 1.0F;
}

float MixerSystem::ConeGain(const ChannelSlot& c, const AudioKitVector& toListener)
{
    const float length = Length(c.coneOrientation);
    if (length <= 1e-6F || Length(toListener) == 0.0F || (c.coneInside >= 360.0F && c.coneOutside >= 360.0F))
        return 1.0F;
    const float cosine = std::clamp(Dot(c.coneOrientation, toListener) / length, -1.0F, 1.0F);
    const float angle = std::acos(cosine) * 57.29577951308232F;
    const float inner = c.coneInside * 0.5F, outer = c.coneOutside * 0.5F;
    if (angle <= inner)
        return 1.0F;
    if (angle >= outer || outer <= inner)
        return c.coneOutsideVolume;
    return 1.0F + (c.coneOutsideVolume - 1.0F) * (angle - inner) / (outer - inner);
}

void MixerSystem::BuildMatrix(const ChannelSlot& c, bool threeD, float (*matrix)[kMaxOutputChannels]) const
{
    const int n = c.sound->channels, outs = m_OutputChannels;
    for (int i = 0; i < n; ++i)
        std::fill(matrix[i], matrix[i] + kMaxOutputChannels, 0.0F);
    const float level = threeD ? c.panLevel : 0.0F;
    // The 2D pan: left and right on the first two outputs, channels matched one to one when the
    // counts agree, everything averaged on a mono output.
    const float twoD = 1.0F - level;
    const float left = c.pan <= 0.0F ? 1.0F : 1.0F - c.pan;
    const float right = c.pan >= 0.0F ? 1.0F : 1.0F + c.pan;
    if (outs == 1)
    {
        for (int i = 0; i < n; ++i)
            matrix[i][0] = 1.0F / float(n);
        return;
    }
    if (twoD > 0.0F)
    {
        if (n == outs && n > 2)
            for (int i = 0; i < n; ++i)
                matrix[i][i] += twoD;
        else
        {
            matrix[0][0] += twoD * left;
            matrix[n > 1 ? 1 : 0][1] += twoD * right;
        }
    }
    if (level <= 0.0F)
        return;
    const int mode = m_SpeakerMode == kAudioKitSpeakerRaw ? kAudioKitSpeakerStereo : m_SpeakerMode;
    const float azimuth = Azimuth(c);
    float gains[kMaxOutputChannels] = {};
    auto place = [&](int input, float angle, float weight) {
        AudioKitPanGains(mode, angle, gains);
        for (int o = 0; o < outs; ++o)
            matrix[input][o] += level * weight * gains[o];
    };
    if (n == 1)
    {
        if (c.spread > 0.0F)
        {
            place(0, azimuth - c.spread * 0.5F, 0.5F);
            place(0, azimuth + c.spread * 0.5F, 0.5F);
        }
        else
            place(0, azimuth, 1.0F);
    }
    else
        for (int i = 0; i < n; ++i)
            place(i, azimuth + c.spread * (float(i) / float(n - 1) - 0.5F), 1.0F);
}

const ChannelPlacement& MixerSystem::Placement(int slot, const ChannelSlot& c)
{
    PlacementInputs in;
    in.position = c.position;
    in.velocity = c.velocity;
    in.coneOrientation = c.coneOrientation;
    in.panLevel = c.panLevel;
    in.spread = c.spread;
    in.pan = c.pan;
    in.dopplerLevel = c.dopplerLevel;
    in.coneInside = c.coneInside;
    in.coneOutside = c.coneOutside;
    in.coneOutsideVolume = c.coneOutsideVolume;
    in.channels = c.sound->channels;
    in.speakerMode = m_SpeakerMode;
    in.outputs = m_OutputChannels;
    in.listenerChanges = m_ListenerChanges;
    ChannelPlacement& p = m_Placements[size_t(slot)];
    // Compared a word at a time, in line: a call to memcmp costs more than the twenty words.
    uint32_t words[2][sizeof(PlacementInputs) / sizeof(uint32_t)];
    std::memcpy(words[0], &p.inputs, sizeof(in));
    std::memcpy(words[1], &in, sizeof(in));
    uint32_t differ = 0;
    for (size_t i = 0; i < std::size(words[0]); ++i)
        differ |= words[0][i] ^ words[1][i];
    if (p.valid && differ == 0)
        return p;
    p.inputs = in;
    p.valid = true;
    p.doppler = DopplerFactor(c);
    float distance = 0.0F;
    p.cone = ConeGain(c, ToListener(c, &distance));
    BuildMatrix(c, true, p.matrix);
    return p;
}
} // namespace audiokit

bool AudioKitPanGains(int speakerMode, float azimuth, float* gains)
{
    // Speaker azimuths in output channel order; NaN marks the low-frequency channel. The mixer calls
    // this for every 3D channel and block, so nothing here touches the heap.
    const float lfe = std::numeric_limits<float>::quiet_NaN();
    struct Layout
    {
        int count;
        float azimuths[8];
    };
    static const Layout kLayouts[kAudioKitSpeakerModeCount] = {
        {2, {-90.0F, 90.0F}},
        {1, {0.0F}},
        {2, {-90.0F, 90.0F}},
        {4, {-45.0F, 45.0F, -135.0F, 135.0F}},
        {5, {-30.0F, 30.0F, 0.0F, -110.0F, 110.0F}},
        {6, {-30.0F, 30.0F, 0.0F, lfe, -110.0F, 110.0F}},
        {8, {-30.0F, 30.0F, 0.0F, lfe, -150.0F, 150.0F, -90.0F, 90.0F}},
    };
    if (gains == nullptr || speakerMode < 0 || speakerMode >= kAudioKitSpeakerModeCount)
        return false;
    const Layout& layout = kLayouts[speakerMode];
    std::fill(gains, gains + layout.count, 0.0F);
    if (layout.count == 1)
    {
        gains[0] = 1.0F;
        return true;
    }
    if (!std::isfinite(azimuth))
        azimuth = 0.0F;
    azimuth = std::fmod(azimuth, 360.0F);
    if (azimuth < 0.0F)
        azimuth += 360.0F;
    // The speakers by their azimuth in [0, 360); the pair that encloses the sound, wrapping around.
    std::pair<float, int> ring[8];
    int speakers = 0;
    for (int i = 0; i < layout.count; ++i)
        if (!std::isnan(layout.azimuths[i]))
            ring[speakers++] = {layout.azimuths[i] < 0.0F ? layout.azimuths[i] + 360.0F : layout.azimuths[i], i};
    // At most eight: sorted by insertion (the compiler's bounds analysis takes std::sort's unrolled
    // loops over this array for overflows).
    for (int i = 1; i < speakers; ++i)
        for (int k = i; k > 0 && ring[k] < ring[k - 1]; --k)
            std::swap(ring[k], ring[k - 1]);
    for (int k = 0; k < speakers; ++k)
    {
        const std::pair<float, int>& first = ring[k];
        const std::pair<float, int>& second = ring[(k + 1) % speakers];
        const float from = first.first;
        const float to = second.first <= from ? second.first + 360.0F : second.first;
        const float a = azimuth < from ? azimuth + 360.0F : azimuth;
        if (a >= from && a <= to)
        {
            const float fraction = (a - from) / (to - from);
            gains[first.second] = std::cos(fraction * 1.5707963267948966F);
            gains[second.second] += std::sin(fraction * 1.5707963267948966F);
            return true;
        }
    }
    return true;
}
