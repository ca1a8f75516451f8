#pragma once
// Everything a run made audible, with the time it started: MIDI messages as the
// port played them and clips as the clip player started them. The headless
// runner lists it and renders it offline; tests read it.

#include <QList>
#include <QString>
#include <QtGlobal>

struct SoundEvent {
    enum Kind { Midi, Clip, File };
    qint64 timeMs = 0;
    Kind kind = Midi;
    quint32 message = 0; // Midi: status | data1 << 8 | data2 << 16
    QString name;        // Clip: resource name such as "M_07WAV"; File: its path
};

class SoundEventLog {
public:
    void midi(qint64 timeMs, quint32 message) {
        m_events.append({timeMs, SoundEvent::Midi, message & 0xFFFFFF, {}});
    }
    void clip(qint64 timeMs, const QString &name) {
        m_events.append({timeMs, SoundEvent::Clip, 0, name});
    }
    void file(qint64 timeMs, const QString &path) {
        m_events.append({timeMs, SoundEvent::File, 0, path});
    }
    const QList<SoundEvent> &events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    QList<SoundEvent> m_events;
};
