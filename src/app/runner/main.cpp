// vevuza-run: the simulator without a window, for teachers' scripts, the test
// suite and the benchmarks.
#include "runner.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    RunnerOptions options;
    QString error;
    if (!parseRunnerArguments(app.arguments().mid(1), &options, &error)) {
        std::fprintf(stderr, "vevuza-run: %s\n\n%s", qPrintable(error), qPrintable(runnerUsage()));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(runnerUsage()), stdout);
        return 0;
    }
    const RunnerResult r = runRunner(options);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "vevuza-run: %s\n", r.error.toLocal8Bit().constData());
        return r.exitCode;
    }
    const QByteArray json = QJsonDocument(r.report).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
