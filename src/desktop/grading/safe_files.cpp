/*
 * Reads regular files within a size and time limit, writes files into an open output folder, and
 * puts names and system errors into words for a report. readRegularFile looks at a path, opens it
 * and checks that both steps met the same file. OutputFolder keeps a descriptor in m_fd that open
 * or openSubfolder must set before write is called; write fills a temporary file there and then
 * renames it to the first usable name that alternative offers. Failures come back as text.
 */
#include "grading/safe_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Characters that change the reading direction without being seen; after U+202E, for one, the rest
// of a name would show in reverse.
bool isBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

constexpr int Alternatives = 50;

QString tooLarge(qint64 size, qint64 limit) {
    const auto mb = [](qint64 b) { return QString::number(double(b) / double(1 << 20), 'f', 1); };
    return QStringLiteral("文件有 %1 MB，超过 %2 MB 的上限，没有读").arg(mb(size), mb(limit));
}

} // namespace

// The number goes before the last suffix: "report.csv" with n = 2 gives "report-2.csv". A name
// without a dot, or with its one dot in front, gets it at the end, as in "notes-2" and ".notes-2".
QString alternative(const QString &name, int n) {
    if (n == 1) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return name + QStringLiteral("-%1").arg(n);
    return name.left(dot) + QStringLiteral("-%1").arg(n) + name.mid(dot);
}

QString escapeControls(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else if (isBidiControl(c))
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

// UTF-8 is tried first because text in another code page seldom forms valid UTF-8, while GB18030
// accepts far more. The bytes D5 C5 fail as UTF-8, since C5 cannot continue a sequence, and decode
// as 张 in GB18030. If both fail, bytes outside printable ASCII are written as \x and two hex
// digits.
QString displayName(const QByteArray &raw) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(raw);
    if (!utf8.hasError()) return escapeControls(text);
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        text = gb.decode(raw);
        if (!gb.hasError() && !text.contains(QChar::ReplacementCharacter))
            return escapeControls(text);
    }
    QString out;
    for (char b : raw) {
        const auto u = uchar(b);
        if (u >= 0x20 && u < 0x7F)
            out += QLatin1Char(b);
        else
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString specialKindName(unsigned mode) {
    if (S_ISREG(mode)) return QString();
    if (S_ISDIR(mode)) return QStringLiteral("文件夹");
    if (S_ISFIFO(mode)) return QStringLiteral("命名管道（FIFO）");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("设备文件");
    if (S_ISSOCK(mode)) return QStringLiteral("套接字");
    if (S_ISLNK(mode)) return QStringLiteral("链接");
    return QStringLiteral("特殊文件");
}

QString errorText(int error) {
    switch (error) {
    case ENOENT: return QStringLiteral("文件不存在");
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case ENOTDIR: return QStringLiteral("路径中有一段不是文件夹");
    case ELOOP: return QStringLiteral("是链接，或链接绕圈");
    case ENAMETOOLONG: return QStringLiteral("名字太长");
    case EIO: return QStringLiteral("读写磁盘出错");
    case ENOSPC: return QStringLiteral("磁盘满了");
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    case ENOMEM: return QStringLiteral("内存不够");
    default:
        return QStringLiteral("系统错误 %1（%2）")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// `out` is written on success alone, and each failure sets `problem`. The time limit applies when
// a clock is given and budgetMs is above 0; the clock is the caller's and may have been running
// for some time already.
bool readRegularFile(const QByteArray &path, qint64 limit, QByteArray *out, QString *problem,
                     const QElapsedTimer *clock, qint64 budgetMs) {
    // Look before opening: opening some devices has effects of its own.
    struct stat before {};
    if (::stat(path.constData(), &before) != 0) {
        *problem = errorText(errno);
        return false;
    }
    if (!S_ISREG(before.st_mode)) {
        *problem =
            QStringLiteral("是%1，不是普通文件，没有读").arg(specialKindName(before.st_mode));
        return false;
    }
    if (before.st_size > limit) {
        *problem = tooLarge(before.st_size, limit);
        return false;
    }
    // Non-blocking: should the entry have become a pipe since, the open neither
    // waits for a writer nor the read for data.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *problem = errorText(errno);
        return false;
    }
    struct stat st {};
    // The path was looked up twice, so device and inode must agree: otherwise the checks above
    // were made on a different file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != before.st_ino ||
        st.st_dev != before.st_dev) {
        ::close(fd);
        *problem = QStringLiteral("文件在读的时候被换掉了，没有读");
        return false;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(st.st_size, limit)) + 1);
    char buffer[65536];
    for (;;) {
        if (clock && budgetMs > 0 && clock->elapsed() > budgetMs) {
            ::close(fd);
            *problem = QStringLiteral("读文件超过了时间上限");
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *problem = errorText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the limit too.
        if (bytes.size() + n > limit) {
            ::close(fd);
            *problem = tooLarge(bytes.size() + n, limit);
            return false;
        }
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    *out = std::move(bytes);
    return true;
}

// ----------------------------------------------------------------- writing

OutputFolder::~OutputFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

bool OutputFolder::open(const QString &path, QString *error) {
    const QByteArray p = QFile::encodeName(path);
    // The teacher names this folder, so links on the way to it are theirs.
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("不能创建文件夹 %1").arg(escapeControls(path));
        return false;
    }
    const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("打不开文件夹 %1：%2").arg(escapeControls(path), errorText(errno));
        return false;
    }
    // The old descriptor is given up after the new folder has opened, so a failed call leaves the
    // object as it was.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    m_path = path;
    return true;
}

bool OutputFolder::openSubfolder(const QString &name, OutputFolder *sub, QString *used,
                                 QString *error) {
    int lastError = 0;
    for (int n = 1; n <= Alternatives; ++n) {
        const QString candidate = alternative(name, n);
        const QByteArray c = candidate.toUtf8();
        // A folder that already exists is used again. If the name belongs to a file or a link, the
        // openat below fails and the next candidate is tried, "feedback-2" after "feedback".
        if (::mkdirat(m_fd, c.constData(), 0777) != 0 && errno != EEXIST) {
            lastError = errno;
            continue;
        }
        // Never into a link, whoever put it there.
        const int fd =
            ::openat(m_fd, c.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        if (sub->m_fd >= 0) ::close(sub->m_fd);
        sub->m_fd = fd;
        sub->m_path = m_path + u'/' + candidate;
        *used = candidate;
        return true;
    }
    *error = QStringLiteral("不能在 %1 里创建文件夹 %2：%3")
                 .arg(escapeControls(m_path), name, errorText(lastError));
    return false;
}

// Returns the name that was used, which can differ from `name`, or an empty string on failure.
QString OutputFolder::write(const QString &name, const QByteArray &bytes, QString *error) {
    const QByteArray finalName = name.toUtf8();
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The temporary file lies in the same folder as the final name, so the later rename stays
        // within one file system. Its leading dot keeps it out of what listFolder returns.
        temp = "." + finalName + "." +
               QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    // `err` is a copy of errno, taken before close and unlinkat can change it.
    const auto fail = [&](int err) {
        *error = QStringLiteral("不能写 %1：%2").arg(name, errorText(err));
        if (fd >= 0) ::close(fd);
        ::unlinkat(m_fd, temp.constData(), 0);
        return QString();
    };
    if (fd < 0) {
        *error =
            QStringLiteral("不能在 %1 里写文件：%2").arg(escapeControls(m_path), errorText(errno));
        return QString();
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
        done += n;
    }
    // The data goes to disk before the rename, so the final name is not given to contents that are
    // still in memory.
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        // Linux gives the descriptor up even when close fails; -1 keeps `fail` from closing a
        // number that another thread may hold by now.
        fd = -1;
        return fail(errno);
    }
    fd = -1;

    for (int n = 1; n <= Alternatives; ++n) {
        const QString candidate = alternative(name, n);
        const QByteArray c = candidate.toUtf8();
        struct stat st {};
        if (::fstatat(m_fd, c.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // A regular file is replaced by the rename (its content untouched,
            // other hard links to it too); anything else keeps its name.
            if (!S_ISREG(st.st_mode)) continue;
            if (::renameat(m_fd, temp.constData(), m_fd, c.constData()) != 0) return fail(errno);
            return candidate;
        }
        if (errno != ENOENT) continue;
        // Free a moment ago; something put there since is never replaced.
        if (::renameat2(m_fd, temp.constData(), m_fd, c.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return fail(errno);
        // Folders that know neither (a FAT stick): the name was free just now.
        if (::renameat(m_fd, temp.constData(), m_fd, c.constData()) != 0) return fail(errno);
        return candidate;
    }
    return fail(EEXIST);
}

// Device and inode identify a folder however its path is spelled or linked. If either path cannot
// be looked up, the answer is false. Testing one of them for being a folder is enough, as equal
// numbers mean the same entry.
bool sameFolder(const QString &a, const QString &b) {
    struct stat x {
    }, y{};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &y) == 0 && S_ISDIR(x.st_mode) &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
