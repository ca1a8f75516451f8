#pragma once
// Files of the document commands: atomic saving, and the VAREDUD program texts.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Replaces the file at `path` with `bytes` atomically: on any failure the previous
// file stays as it was. Where no temporary file can be made beside it but the
// file itself is writable, it is overwritten in place, never left shorter than
// either text. Returns false with the error's own message.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error);
bool readWholeFile(const QString &path, QByteArray *bytes, QString *error);

// Program texts are written in GB18030 (a superset of the GB2312 code page the
// programs were written in), one editor line per text line, each ending CR LF.
QByteArray encodeProgramText(const QStringList &lines);
// UTF-8 when the bytes are valid UTF-8, GB18030 otherwise. Lines end at CR LF,
// LF or CR; a line break at the very end opens no further line.
QStringList decodeProgramText(const QByteArray &bytes);
