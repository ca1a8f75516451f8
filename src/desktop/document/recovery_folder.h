#pragma once
// Recovery copies of unsaved work: the circuit and the program of a running
// session, kept in a folder of the user's data location so that a crash or a
// kill loses at most the last minute.
//
// Each session writes one file, replaced atomically, and holds a lock file
// beside it for as long as it runs. A copy whose lock is not held by a live
// process was left by a session that ended without removing it: that is what
// the next start offers back. Copies of sessions still running are left alone,
// so two windows never take each other's work. A copy that cannot be read is
// moved into the "damaged" subfolder, where the user can still find it, and is
// never offered again.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

struct RecoverySet {
    QByteArray circuit;   // a .dps document as the writer produces it
    QStringList program;  // the program editor's lines
    QString documentPath; // the file the circuit came from; empty when untitled
    QDateTime savedAt;
};

class RecoveryFolder {
public:
    explicit RecoveryFolder(const QString &folder);
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    const QString &folder() const { return m_folder; }
    // This session's copy; the first write claims the session's lock.
    bool write(const RecoverySet &set, QString *error = nullptr);
    // Removes this session's copy, after a save or at a clean exit.
    void discard();
    bool hasCopy() const;
    QString copyPath() const;

    struct Leftover {
        QString file;
        RecoverySet set;
    };
    struct Scan {
        QList<Leftover> found; // newest first
        QStringList damaged;   // where each unreadable copy was moved
    };
    // Copies left by sessions that are gone. Each found copy stays claimed by
    // this session until removed, so a second window starting at the same
    // moment does not offer it too.
    Scan findLeftovers();
    // A leftover restored or declined.
    void removeLeftover(const QString &file);
    // Moves a copy into the damaged subfolder; returns where it went (empty
    // when it could not be moved and was left in place).
    QString setAside(const QString &file);

    // The file's text and its reading; exposed for tests of damaged copies.
    static QByteArray encode(const RecoverySet &set);
    // False, with the reason, when the bytes are not a whole, intact copy.
    static bool decode(const QByteArray &bytes, RecoverySet *set, QString *reason);

private:
    void releaseClaim(const QString &file);

    QString m_folder;
    QString m_session;
    std::unique_ptr<QLockFile> m_lock;
    std::vector<std::pair<QString, std::unique_ptr<QLockFile>>> m_claimed;
};
