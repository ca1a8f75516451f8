#pragma once
// The desktop's side of the documents: files read and written through Qt for
// the core's reader and document commands, which only take and give bytes.

#include "document/document_state.h"
#include "document/dps_reader.h"
#include "document/text_files.h"
#include "qt_core_types.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Reads the file at `path` and builds its document into `circuit`; a file that
// cannot be read is refused with the system's own words.
inline DpsReadResult loadDocument(const QString &path, Circuit &circuit,
                                  const std::function<void()> &beforeBuild = {}) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray text = opened ? file.readAll() : QByteArray();
    if (!opened || file.error() != QFileDevice::NoError) {
        DpsReadResult result;
        result.status = DpsReadStatus::CannotRead;
        result.error = documentRefusal(stdText(path), stdText(file.errorString()));
        return result;
    }
    return readDocument(std::string_view(text.constData(), std::size_t(text.size())), circuit,
                        stdText(path), beforeBuild);
}

class QtDocumentFiles final : public DocumentFiles {
public:
    bool exists(const std::string &path) override { return QFileInfo::exists(qtText(path)); }
    bool read(const std::string &path, std::string *bytes, std::string *error) override {
        QByteArray b;
        QString e;
        if (!readWholeFile(qtText(path), &b, &e)) {
            *error = stdText(e);
            return false;
        }
        *bytes = b.toStdString();
        return true;
    }
    bool writeAtomically(const std::string &path, const std::string &bytes,
                         std::string *error) override {
        QString e;
        if (saveFileAtomically(qtText(path), QByteArray::fromStdString(bytes), &e)) return true;
        *error = stdText(e);
        return false;
    }
    std::vector<std::string> decodeProgram(const std::string &bytes) override {
        return stdTexts(decodeProgramText(QByteArray::fromStdString(bytes)));
    }
    std::string encodeProgram(const std::vector<std::string> &lines) override {
        return encodeProgramText(qtTexts(lines)).toStdString();
    }
};
