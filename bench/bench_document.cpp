// Load and save of a circuit document holding every palette part (43) and 200
// wires with bend points: from and to a real file, as Open and Save do, and the
// in-memory writing that every modified test does.

#include "circuit/circuit.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "document/text_files.h"
#include "qt_document_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void buildFullCircuit(Circuit &c) {
    for (int s = 0; s < PaletteSlotCount; ++s) {
        Part *p = c.paletteItemClick(s);
        c.movePartTo(p->body, (s % 8) * 150, (s / 8) * 200);
    }
    for (int k = 0; k < 200; ++k) {
        const int a = (k * 7) % c.partCount(), b = (k * 11 + 5) % c.partCount();
        Part *pa = c.partAt(a), *pb = c.partAt(b == a ? (b + 1) % c.partCount() : b);
        Wire *w = c.canvas().newConnection(pa->pins[k % pa->pinCount()],
                                           pb->pins[(3 * k) % pb->pinCount()], 0, 0);
        w->setStyle(quint8(k % 4 == 1 ? WireStraight : k % 4));
        for (int j = 0; j < k % 3; ++j) w->appendBendPoint(Point(10 * k + j, 5 * j - k));
    }
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QByteArray text;
    Fixture() {
        Circuit c;
        buildFullCircuit(c);
        text = QByteArray::fromStdString(writeDocument(c));
        path = QDir(dir.path()).filePath(QStringLiteral("full.dps"));
        QString error;
        if (!saveFileAtomically(path, text, &error)) qFatal("cannot write the bench document");
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void BM_LoadDocumentFile(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        auto c = std::make_unique<Circuit>();
        const DpsReadResult r = loadDocument(f.path, *c);
        if (!r.ok() || c->partCount() != PaletteSlotCount) state.SkipWithError("load failed");
        state.PauseTiming();
        c.reset(); // tearing the circuit down is Discard's cost, not Open's
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(f.text.size()) + " bytes");
}
BENCHMARK(BM_LoadDocumentFile)->Unit(benchmark::kMillisecond);

void BM_SaveDocumentFile(benchmark::State &state) {
    Fixture &f = fixture();
    Circuit c;
    readDocument(f.text.toStdString(), c);
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("saved.dps"));
    for (auto _ : state) {
        QString error;
        if (!saveFileAtomically(out, QByteArray::fromStdString(writeDocument(c)), &error))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveDocumentFile)->Unit(benchmark::kMillisecond);

// The modified test writes the document once more and compares it.
void BM_WriteDocumentText(benchmark::State &state) {
    Circuit c;
    readDocument(fixture().text.toStdString(), c);
    for (auto _ : state) benchmark::DoNotOptimize(writeDocument(c));
}
BENCHMARK(BM_WriteDocumentText)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
