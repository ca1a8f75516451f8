#pragma once
// Files a class hands in are not trusted: a name may be in another code page or
// hold terminal controls, an entry may be a pipe, a device, a huge sparse file
// or a link to the teacher's own files. Everything the grader reads goes
// through here, and so does everything it writes: reading never blocks and has
// a size limit; writing never follows a link and never writes into a file the
// grader did not make itself.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

// Limits on what is read. A circuit the editor saves is tens of kilobytes and a
// program a few; these leave ample room while keeping a batch's memory small.
constexpr qint64 MaxCircuitBytes = 8 << 20;
constexpr qint64 MaxProgramBytes = 1 << 20;
constexpr qint64 MaxCheckFileBytes = 16 << 20;

// A file name's raw bytes as a person reads them: UTF-8 when they are, else the
// Chinese code page that archives made on Chinese Windows carry; bytes neither
// can read become \xNN. Control characters are escaped.
QString displayName(const QByteArray &raw);
// Control characters (C0, C1, DEL) and the bidirectional overrides as visible
// escapes, so that text from a submission cannot move a terminal's cursor,
// clear its screen or reorder what the teacher reads.
QString escapeControls(const QString &text);

// Reads a regular file of at most `limit` bytes. A pipe or a device is opened
// without waiting for a writer and refused before any read; a file over the
// limit is refused by its size. `clock` (may be null) with `budgetMs` bounds the
// time spent. On failure `problem` says why in the report's words.
bool readRegularFile(const QByteArray &path, qint64 limit, QByteArray *out, QString *problem,
                     const QElapsedTimer *clock = nullptr, qint64 budgetMs = 0);

// What an entry is, for messages: "命名管道（FIFO）", "设备文件", ...; empty
// for a regular file.
QString specialKindName(unsigned mode);
// A system error number in the report's words.
QString errorText(int error);

// The n-th choice of a file name: "report.csv" for the first, "report-2.csv"
// for the second, and so on.
QString alternative(const QString &name, int n);

// Whether the two paths name one existing folder.
bool sameFolder(const QString &a, const QString &b);

// A folder the grader writes its reports into. Each file is written to a new
// temporary file (created exclusively, never through a link) and renamed over
// its name, so a reader sees the old report or the new one, never half of one,
// and whatever was at the name before is replaced, never written into. A name
// held by something other than a regular file (a link, a pipe, a folder) is
// left alone and the report goes to a free name beside it.
class OutputFolder {
public:
    OutputFolder() = default;
    ~OutputFolder();
    OutputFolder(const OutputFolder &) = delete;
    OutputFolder &operator=(const OutputFolder &) = delete;

    // Creates the folder if needed; false with `error`.
    bool open(const QString &path, QString *error);
    // A subfolder made or reused; never a link. The name used comes back in
    // `used` (another one when `name` is taken by something else).
    bool openSubfolder(const QString &name, OutputFolder *sub, QString *used, QString *error);
    // Writes `bytes` under `name`; returns the name written, empty on failure.
    QString write(const QString &name, const QByteArray &bytes, QString *error);

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
