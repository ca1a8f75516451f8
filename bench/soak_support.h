#pragma once
// What the soak benchmarks share: the program a class leaves running, the
// process's memory as the system sees it, and their one command-line option.

#include <QFile>
#include <QStringList>

#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace bench {

// Counts, writes the count to ports B and D (so the displays, the LCD's bus,
// the DAC and both instruments see changing levels) and prints it, forever.
inline const QStringList FloodProgram = {
    "0 REM \"VAREDUD\"",   "10 REM \"DDRB 255\"",  "20 REM \"DDRC 127\"",
    "30 REM \"DDRD 255\"", "40 REM \"A = A + 1\"", "50 REM \"PORTD A\"",
    "60 REM \"PORTB A\"",  "70 REM \"PRINT A\"",   "80 REM \"GOTO 40\""};

// Resident memory now, in MiB.
inline double residentMiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2) return -1;
    return double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The highest resident memory the process has had, in MiB.
inline double peakResidentMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Removes "--name=VALUE" from the arguments, before the benchmark library sees
// them, and returns VALUE; null when absent.
inline const char *takeOption(int &argc, char **argv, const char *prefix) {
    const char *value = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            value = argv[i] + std::strlen(prefix);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}

} // namespace bench
