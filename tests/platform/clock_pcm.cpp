// libasound_module_pcm_zrclock.so: a sound device with no card behind it, for the sound tests. ALSA loads it
// as an external PCM ("type zrclock" in an asoundrc); it keeps time as a card does and nothing else: a
// playback stream takes its frames at the stream's rate (what it takes is dropped), a capture stream gives
// silence at that rate, both run out (underrun, overrun) when the program falls behind, and the poll
// descriptor wakes the program once a period. ALSA's file plugin over it writes what is played to a file and
// reads what is captured from one; its "null" device keeps no time (everything is taken at once), so it
// cannot stand in for a card here.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace
{

struct ClockDevice
{
    snd_pcm_ioplug_t io{};
    int timer = -1;
    bool running = false;
    timespec started{};
    uint64_t hw = 0;        // frames played or captured since the stream was prepared
    uint64_t hwAtStart = 0; // ... when it was last started
};

ClockDevice* Of(snd_pcm_ioplug_t* io)
{
    return static_cast<ClockDevice*>(io->private_data);
}

uint64_t FramesSince(const timespec& from, unsigned int rate)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ns = int64_t(now.tv_sec - from.tv_sec) * 1000000000LL + (now.tv_nsec - from.tv_nsec);
    return ns <= 0 ? 0 : uint64_t(ns) * rate / 1000000000ULL;
}

void ArmTimer(ClockDevice* c, long periodNs)
{
    itimerspec its{};
    its.it_interval.tv_sec = periodNs / 1000000000L;
    its.it_interval.tv_nsec = periodNs % 1000000000L;
    its.it_value = its.it_interval;
    timerfd_settime(c->timer, 0, &its, nullptr);
}

int Start(snd_pcm_ioplug_t* io)
{
    ClockDevice* c = Of(io);
    clock_gettime(CLOCK_MONOTONIC, &c->started);
    c->hwAtStart = c->hw;
    c->running = true;
    ArmTimer(c, long(uint64_t(io->period_size) * 1000000000ULL / io->rate));
    return 0;
}

int Stop(snd_pcm_ioplug_t* io)
{
    ClockDevice* c = Of(io);
    c->running = false;
    ArmTimer(c, 0);
    return 0;
}

// Where the device is in its buffer. It runs out as a card does with the default stop threshold: a playback
// stream when it has played everything written, a capture stream when a whole buffer waits to be read. So a
// step never reaches a whole buffer, and the library's position arithmetic (modulo the buffer) holds.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io)
{
    ClockDevice* c = Of(io);
    if (c->running)
    {
        const uint64_t now = c->hwAtStart + FramesSince(c->started, io->rate);
        const uint64_t appl = io->appl_ptr;
        const bool bRunOut =
            io->stream == SND_PCM_STREAM_PLAYBACK ? now >= appl : now >= appl + io->buffer_size;
        if (bRunOut)
            return -EPIPE;
        c->hw = now;
    }
    return snd_pcm_sframes_t(c->hw % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
{
    if (io->stream == SND_PCM_STREAM_CAPTURE)
        snd_pcm_areas_silence(areas, offset, io->channels, size, io->format);
    return snd_pcm_sframes_t(size);
}

int Prepare(snd_pcm_ioplug_t* io)
{
    Stop(io);
    Of(io)->hw = 0;
    return 0;
}

// The timer's ticks are taken; a tick means a period has passed, so the stream can go on.
int PollRevents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds, unsigned short* revents)
{
    uint64_t ticks = 0;
    const bool bTicked = read(Of(io)->timer, &ticks, sizeof ticks) == ssize_t(sizeof ticks);
    const bool bReady = bTicked || (nfds > 0 && (pfd[0].revents & POLLIN));
    *revents = !bReady ? 0 : io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN;
    return 0;
}

int Close(snd_pcm_ioplug_t* io)
{
    ClockDevice* c = Of(io);
    close(c->timer);
    delete c;
    return 0;
}

snd_pcm_ioplug_callback_t MakeCallbacks()
{
    snd_pcm_ioplug_callback_t cb{};
    cb.start = Start;
    cb.stop = Stop;
    cb.pointer = Pointer;
    cb.transfer = Transfer;
    cb.prepare = Prepare;
    cb.poll_revents = PollRevents;
    cb.close = Close;
    return cb;
}

const snd_pcm_ioplug_callback_t kCallbacks = MakeCallbacks();

// What the device takes: interleaved frames of the common formats, 1 to 8 channels, any usual rate.
int Constrain(snd_pcm_ioplug_t* io)
{
    static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S32_LE,
                                           SND_PCM_FORMAT_FLOAT_LE};
    int err = 0;
    if ((err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
        (err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 4, formats)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 1000, 192000)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0)
        return err;
    return 0;
}

} // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(zrclock)
{
    (void)root;
    (void)conf;
    auto* c = new ClockDevice;
    c->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (c->timer < 0)
    {
        delete c;
        return -errno;
    }
    c->io.version = SND_PCM_IOPLUG_VERSION;
    c->io.name = "clock";
    c->io.callback = &kCallbacks;
    c->io.private_data = c;
    c->io.poll_fd = c->timer;
    c->io.poll_events = POLLIN;
    int err = snd_pcm_ioplug_create(&c->io, name, stream, mode);
    if (err < 0)
    {
        close(c->timer);
        delete c;
        return err;
    }
    if ((err = Constrain(&c->io)) < 0)
    {
        snd_pcm_ioplug_delete(&c->io); // closes and frees the device
        return err;
    }
    *pcmp = c->io.pcm;
    return 0;
}
SND_PCM_PLUGIN_SYMBOL(zrclock);
