#include "document/recovery_folder.h"

#include "document/text_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>
#include <atomic>

namespace {
const QString kFormat = QStringLiteral("vevuza-recovery");
constexpr int kVersion = 1;
const QString kSuffix = QStringLiteral(".recovery");
const QString kDamaged = QStringLiteral("damaged");

QString lockPathFor(const QString &file) {
    return file.left(file.size() - kSuffix.size()) + QStringLiteral(".lock");
}

// Guards against a copy damaged in place (a disk error, an editor) that still
// parses: every field that is restored is covered.
QByteArray checksum(const RecoverySet &s) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(s.circuit);
    h.addData(QByteArrayView("\0", 1));
    h.addData(s.program.join(u'\n').toUtf8());
    h.addData(QByteArrayView("\0", 1));
    h.addData(s.documentPath.toUtf8());
    return h.result().toHex();
}

int nextSessionNumber() {
    static std::atomic<int> count{0};
    return ++count;
}

// A lock that only a dead owner makes stale: the age of the file says
// nothing, since a session may run for days.
std::unique_ptr<QLockFile> lockFor(const QString &path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}
} // namespace

// Two folders made in the same millisecond by one process (a window and the
// check for a crashed session's work) must not take each other's copy for
// their own: a count tells them apart.
RecoveryFolder::RecoveryFolder(const QString &folder)
    : m_folder(folder), m_session(QStringLiteral("session-%1-%2-%3")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QDateTime::currentMSecsSinceEpoch())
                                      .arg(nextSessionNumber())) {}

RecoveryFolder::~RecoveryFolder() = default;

QString RecoveryFolder::copyPath() const {
    return QDir(m_folder).filePath(m_session + kSuffix);
}

bool RecoveryFolder::hasCopy() const {
    return QFileInfo::exists(copyPath());
}

QByteArray RecoveryFolder::encode(const RecoverySet &set) {
    QJsonObject o;
    o[QStringLiteral("format")] = kFormat;
    o[QStringLiteral("version")] = kVersion;
    o[QStringLiteral("savedAt")] = set.savedAt.toString(Qt::ISODateWithMs);
    o[QStringLiteral("documentPath")] = set.documentPath;
    o[QStringLiteral("circuit")] = QString::fromLatin1(set.circuit.toBase64());
    o[QStringLiteral("program")] = QJsonArray::fromStringList(set.program);
    o[QStringLiteral("checksum")] = QString::fromLatin1(checksum(set));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool RecoveryFolder::decode(const QByteArray &bytes, RecoverySet *set, QString *reason) {
    auto fail = [reason](const QString &why) {
        if (reason) *reason = why;
        return false;
    };
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("文件不完整或格式错误（%1）").arg(err.errorString()));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != kFormat)
        return fail(QStringLiteral("不是自动恢复文件"));
    if (o.value(QStringLiteral("version")).toInt() != kVersion)
        return fail(QStringLiteral("版本不支持"));
    const QJsonValue circuit = o.value(QStringLiteral("circuit"));
    const QJsonValue program = o.value(QStringLiteral("program"));
    if (!circuit.isString() || !program.isArray()) return fail(QStringLiteral("内容缺失"));
    RecoverySet s;
    const auto decoded = QByteArray::fromBase64Encoding(circuit.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return fail(QStringLiteral("电路内容损坏"));
    s.circuit = *decoded;
    for (const QJsonValue &line : program.toArray()) {
        if (!line.isString()) return fail(QStringLiteral("程序内容损坏"));
        s.program << line.toString();
    }
    s.documentPath = o.value(QStringLiteral("documentPath")).toString();
    s.savedAt =
        QDateTime::fromString(o.value(QStringLiteral("savedAt")).toString(), Qt::ISODateWithMs);
    if (o.value(QStringLiteral("checksum")).toString().toLatin1() != checksum(s))
        return fail(QStringLiteral("校验和不符"));
    *set = s;
    return true;
}

bool RecoveryFolder::write(const RecoverySet &set, QString *error) {
    if (!QDir().mkpath(m_folder)) {
        if (error) *error = QStringLiteral("无法创建文件夹%1").arg(m_folder);
        return false;
    }
    if (!m_lock) {
        m_lock = lockFor(QDir(m_folder).filePath(m_session + QStringLiteral(".lock")));
        m_lock->tryLock(0);
    }
    return saveFileAtomically(copyPath(), encode(set), error);
}

void RecoveryFolder::discard() {
    QFile::remove(copyPath());
}

RecoveryFolder::Scan RecoveryFolder::findLeftovers() {
    Scan scan;
    const QDir dir(m_folder);
    if (!dir.exists()) return scan;
    const QString own = copyPath();
    for (const QFileInfo &fi :
         dir.entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name)) {
        const QString file = fi.absoluteFilePath();
        if (file == QFileInfo(own).absoluteFilePath()) continue;
        if (std::any_of(m_claimed.begin(), m_claimed.end(),
                        [&](const auto &c) { return c.first == file; }))
            continue;
        auto lock = lockFor(lockPathFor(file));
        if (!lock->tryLock(0)) continue; // its session still runs
        QByteArray bytes;
        RecoverySet set;
        if (!readWholeFile(file, &bytes, nullptr) || !decode(bytes, &set, nullptr)) {
            const QString moved = setAside(file);
            scan.damaged << (moved.isEmpty() ? file : moved);
            continue; // the lock goes with `lock`
        }
        scan.found.push_back({file, set});
        m_claimed.emplace_back(file, std::move(lock));
    }
    std::stable_sort(
        scan.found.begin(), scan.found.end(),
        [](const Leftover &a, const Leftover &b) { return a.set.savedAt > b.set.savedAt; });
    // Locks whose session died before writing anything, or after removing its
    // copy, are cleared as they are taken.
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.lock")}, QDir::Files)) {
        const QString base = fi.absoluteFilePath();
        const QString copy = base.left(base.size() - 5) + kSuffix;
        if (QFileInfo::exists(copy)) continue;
        QLockFile stale(base);
        stale.setStaleLockTime(0);
        stale.tryLock(0); // removed again when `stale` goes
    }
    return scan;
}

void RecoveryFolder::releaseClaim(const QString &file) {
    m_claimed.erase(std::remove_if(m_claimed.begin(), m_claimed.end(),
                                   [&](const auto &c) { return c.first == file; }),
                    m_claimed.end());
}

void RecoveryFolder::removeLeftover(const QString &file) {
    QFile::remove(file);
    releaseClaim(file);
}

QString RecoveryFolder::setAside(const QString &file) {
    const QDir dir(m_folder);
    dir.mkpath(kDamaged);
    const QString name = QFileInfo(file).fileName();
    QString target = dir.filePath(kDamaged + u'/' + name);
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = dir.filePath(QStringLiteral("%1/%2.%3").arg(kDamaged, name).arg(n));
    const bool moved = QFile::rename(file, target);
    releaseClaim(file);
    return moved ? target : QString();
}
