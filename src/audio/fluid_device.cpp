#include "fluid_device.h"

#include "synth_core.h"

#include <fluidsynth.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstring>

#include <sched.h>

namespace {

QSet<QString> threadIds() {
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

// The server connection's I/O thread carries every frame to the server; on a
// busy machine it must not wait behind other processes any more than the
// driver's own thread, which FluidSynth already asks real-time scheduling for.
// Where that is not permitted nothing changes.
void raiseNewConnectionThreads(const QSet<QString> &before) {
    for (const QString &tid : threadIds()) {
        if (before.contains(tid)) continue;
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "threaded-ml") continue;
        sched_param param{};
        param.sched_priority = 50;
        sched_setscheduler(tid.toInt(), SCHED_FIFO, &param);
    }
}

void collectOption(void *data, const char *, const char *option) {
    static_cast<QStringList *>(data)->append(QString::fromLatin1(option));
}

class FluidStream final : public AudioStream {
public:
    FluidStream(AudioDevice::RenderFunction render, void *context)
        : m_render(render), m_context(context), m_errorsAtOpen(fluidErrorCount()) {}
    ~FluidStream() override {
        // Joins the driver's thread: the last call of render is over after this.
        if (m_driver) delete_fluid_audio_driver(m_driver);
        if (m_settings) delete_fluid_settings(m_settings);
    }
    // A driver whose thread gave up (a write to a vanished server failed) says
    // so only in FluidSynth's error log.
    bool failed() const override { return fluidErrorCount() != m_errorsAtOpen; }

    bool start(const QString &driver) {
        m_settings = new_fluid_settings();
        if (!m_settings) return false;
        const bool server =
            driver == QLatin1String("pulseaudio") || driver == QLatin1String("pipewire");
        fluid_settings_setnum(m_settings, "synth.sample-rate", SynthCore::SampleRate);
        fluid_settings_setstr(m_settings, "audio.driver", driver.toLatin1().constData());
        fluid_settings_setint(m_settings, "audio.period-size",
                              server ? FluidAudioDevice::ServerPeriodFrames
                                     : FluidAudioDevice::OtherPeriodFrames);
        fluid_settings_setint(m_settings, "audio.periods",
                              server ? 2 : FluidAudioDevice::OtherPeriods);
        const QSet<QString> before = threadIds();
        m_driver = new_fluid_audio_driver2(m_settings, &FluidStream::callback, this);
        m_errorsAtOpen = fluidErrorCount();
        if (m_driver && server) raiseNewConnectionThreads(before);
        return m_driver != nullptr;
    }

private:
    static int callback(void *data, int len, int nfx, float *fx[], int nout, float *out[]) {
        auto *self = static_cast<FluidStream *>(data);
        for (int i = 0; i < nfx; ++i)
            if (fx[i]) std::memset(fx[i], 0, sizeof(float) * size_t(len));
        if (nout < 1) return FLUID_OK;
        if (nout > 1) {
            self->m_render(self->m_context, out[0], out[1], len);
        } else {
            float right[1024];
            for (int pos = 0; pos < len; pos += 1024) {
                const int n = std::min(1024, len - pos);
                self->m_render(self->m_context, out[0] + pos, right, n);
            }
        }
        return FLUID_OK;
    }

    AudioDevice::RenderFunction m_render;
    void *m_context;
    quint64 m_errorsAtOpen;
    fluid_settings_t *m_settings = nullptr;
    fluid_audio_driver_t *m_driver = nullptr;
};

} // namespace

FluidAudioDevice::FluidAudioDevice() {
    installFluidLog();
    QStringList available;
    QString fallback;
    if (fluid_settings_t *s = new_fluid_settings()) {
        fluid_settings_foreach_option(s, "audio.driver", &available, collectOption);
        // The value a fresh settings object holds ("alsa" here); the
        // registered default can read empty.
        char *def = nullptr;
        if (fluid_settings_dupstr(s, "audio.driver", &def) == FLUID_OK && def) {
            fallback = QString::fromLatin1(def);
            fluid_free(def);
        }
        delete_fluid_settings(s);
    }
    for (const char *server : {"pulseaudio", "pipewire"})
        if (available.contains(QLatin1String(server))) m_drivers << QLatin1String(server);
    if (!fallback.isEmpty() && !m_drivers.contains(fallback)) m_drivers << fallback;
}

std::unique_ptr<AudioStream> FluidAudioDevice::open(RenderFunction render, void *context) {
    for (const QString &driver : m_drivers) {
        auto stream = std::make_unique<FluidStream>(render, context);
        if (stream->start(driver)) {
            m_used = driver;
            return stream;
        }
    }
    return nullptr;
}
