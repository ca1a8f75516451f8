#pragma once
// Recordings written to files and devices on the desktop: the core's CSV and
// VCD writers fed into a QIODevice, and a whole-file export that replaces the
// file only once every byte is written.

#include "qt_core_types.h"
#include "sim/trace_export.h"

#include <QIODevice>
#include <QSaveFile>
#include <QString>

class DeviceExportWriter final : public ExportWriter {
public:
    explicit DeviceExportWriter(QIODevice &device) : m_device(device) {}
    bool write(std::string_view bytes) override {
        return m_device.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    }

private:
    QIODevice &m_device;
};

// Writes the whole file or nothing (the previous file stays); on failure a
// Chinese message for the user in `error`. The recording is only read.
inline bool exportRecording(const QString &path, ExportFormat format, const ExportSource &source,
                            QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    DeviceExportWriter out(file);
    if (!writeRecording(out, format, source) || !file.commit()) {
        if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
