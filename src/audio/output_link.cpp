/*
 * Runs a thread that brings the device to the state named by m_want, while callers merely change
 * that flag under the mutex and return. request() sets it; poll() clears it on loss or after long
 * silence; run() compares it with m_hasStream and opens or closes the stream with the mutex
 * released. Failures travel back through m_failed, which the next poll() reports.
 */
#include "output_link.h"

#include <chrono>
#include <cstdio>

qint64 OutputLink::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

OutputLink::OutputLink(AudioDevice &device, AudioDevice::RenderFunction render, void *context,
                       Timing timing)
    : m_device(device), m_render(render), m_context(context), m_timing(timing) {
    m_thread = std::thread([this] { run(); });
}

OutputLink::~OutputLink() {
    shutdown();
}

void OutputLink::shutdown() {
    // A second call, such as the destructor's after an explicit shutdown, finds the thread joined
    // and does nothing.
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_want = false;
    }
    m_changed.notify_all();
    // Joined without the mutex, which the thread needs in order to finish.
    m_thread.join();
}

bool OutputLink::retryAllowed(qint64 now) const {
    // A negative m_failedAt means no failure is pending. With retryMs 3000, a failure at 10000
    // blocks attempts until 13000.
    return m_failedAt < 0 || now - m_failedAt >= m_timing.retryMs;
}

bool OutputLink::request() {
    const qint64 now = nowMs();
    std::lock_guard lock(m_mutex);
    m_lastSound = now;
    if (m_want) return true;
    if (!retryAllowed(now)) return false;
    m_want = true;
    m_changed.notify_all();
    return true;
}

bool OutputLink::usable() const {
    std::lock_guard lock(m_mutex);
    return m_want || retryAllowed(nowMs());
}

bool OutputLink::wanted() const {
    std::lock_guard lock(m_mutex);
    return m_want;
}

bool OutputLink::settled() const {
    std::lock_guard lock(m_mutex);
    return !m_want && !m_busy && !m_hasStream && !m_failed;
}

bool OutputLink::open() const {
    std::lock_guard lock(m_mutex);
    return m_hasStream;
}

OutputLink::Event OutputLink::poll(bool silent) {
    const qint64 now = nowMs();
    std::lock_guard lock(m_mutex);
    // During opening or closing there are no pulls to judge, and m_stream is not set.
    if (m_hasStream && !m_busy && m_want) {
        const bool dead = now - m_lastPull.load(std::memory_order_relaxed) > m_timing.lossMs ||
                          m_stream->failed();
        if (dead) {
            m_want = false;
            m_failed = true;
            m_failedAt = now;
            if (!m_inLoss)
                std::fprintf(stderr,
                             "vevuza: sound output lost (%s); trying again when sound "
                             "is wanted\n",
                             qPrintable(m_device.name()));
            m_inLoss = true;
            m_changed.notify_all();
        } else if (!silent) {
            m_lastSound = now;
        } else if (now - m_lastSound >= m_timing.idleMs) {
            m_want = false; // closed for quiet, not for a fault: reopens at once
            m_changed.notify_all();
        }
    }
    if (m_failed) {
        m_failed = false;
        return Event::Lost;
    }
    return Event::None;
}

void OutputLink::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The condition is tested before sleeping, so a change made while the thread was opening
        // or closing is still seen.
        m_changed.wait(lock, [this] { return m_quit || m_want != m_hasStream; });
        // Checked before m_quit so that an open stream is closed before the thread returns.
        if (!m_want && m_hasStream) {
            // Taken out of the member under the lock, so poll() cannot reach a stream that is
            // being destroyed.
            std::unique_ptr<AudioStream> stream = std::move(m_stream);
            m_hasStream = false;
            m_busy = true;
            lock.unlock();
            stream.reset(); // may wait for a stalled server
            lock.lock();
            m_busy = false;
            continue;
        }
        if (m_quit) return;
        if (m_want && !m_hasStream) {
            m_busy = true;
            m_lastPull.store(nowMs(), std::memory_order_relaxed);
            lock.unlock();
            std::unique_ptr<AudioStream> stream = m_device.open(m_render, m_context);
            lock.lock();
            m_busy = false;
            const qint64 now = nowMs();
            if (!stream) {
                // Dropping the wish puts the thread back to sleep instead of retrying in a tight
                // loop; a later request() starts the next attempt.
                m_want = false;
                m_failed = true;
                m_failedAt = now;
                continue;
            }
            // Counts the loss time from the end of opening, since a slow open could otherwise look
            // like a missing heartbeat.
            m_lastPull.store(now, std::memory_order_relaxed);
            m_stream = std::move(stream);
            m_hasStream = true;
            m_failedAt = -1;
            if (m_inLoss)
                std::fprintf(stderr, "vevuza: sound output back (%s)\n",
                             qPrintable(m_device.name()));
            m_inLoss = false;
            // A request() after shutdown() may have set m_want again; clearing it makes the next
            // pass close this stream.
            if (m_quit) m_want = false;
        }
    }
}
