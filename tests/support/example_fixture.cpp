/*
 * Reads an example's circuit into the simulator and its program text into a list, then runs that
 * program for a given number of ticks; load must succeed before capture.
 */
#include "example_fixture.h"

#include "circuit_fixture.h"
#include "document/dps_reader.h"
#include "document/text_files.h"
#include "qt_document_files.h"

#include <QTest>

bool ExampleRun::load(const char *name) {
    const QString base = QStringLiteral(VEVUZA_SOURCE_DIR "/examples/") + QLatin1String(name);
    sim.skipCalibration();
    const DpsReadResult read = loadDocument(base + QStringLiteral(".dps"), sim.circuit());
    if (!read.ok()) {
        qWarning("cannot load %s: %s", name, read.error.c_str());
        return false;
    }
    QByteArray bytes;
    QString error;
    // The circuit is already loaded by now, so a false from here leaves it in place with program
    // unchanged.
    if (!readWholeFile(base + QStringLiteral(".txt"), &bytes, &error)) return false;
    program = decodeProgramText(bytes);
    return true;
}

void ExampleRun::capture(int ticks) {
    sim.run(stdTexts(program));
    sim.scopeTraces().startCapture();
    sim.audioTraces().startCapture();
    runTicks(sim, ticks);
}
