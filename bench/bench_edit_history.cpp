// Undo and redo on the full circuit: all 43 palette parts, each wired to the
// next twice (one wire with a bend), so 84 wires. One iteration is an undo and
// the redo after it; the budget is 5 ms for each of the two.

#include "circuit/circuit.h"
#include "editor/edit_history.h"
#include "editor/false_contacts.h"
#include "full_palette.h"

#include <benchmark/benchmark.h>

namespace {

struct FullCircuit {
    Circuit c;
    EditHistory history{c};

    FullCircuit() {
        const std::vector<Part *> parts = placeFullPalette(c);
        Canvas &canvas = c.canvas();
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            CanvasObject *a = parts[i]->pins.front(), *b = parts[i + 1]->pins.back();
            Wire *w = canvas.newConnection(a, b, 0, 0);
            w->appendBendPoint(Point((a->left() + b->left()) / 2, (a->top() + b->top()) / 2 + 15));
            canvas.newConnection(parts[i]->pins.back(), parts[i + 1]->pins.front(), 0, 0);
        }
    }
};

void undoRedo(benchmark::State &state, FullCircuit &f) {
    for (auto _ : state) {
        f.history.undo();
        f.history.redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_UndoRedoMovePart(benchmark::State &state) {
    FullCircuit f;
    Part *p = f.c.partAt(20);
    f.history.begin();
    f.c.movePartTo(p->body, p->body->left() + 30, p->body->top() + 12);
    f.history.end();
    undoRedo(state, f);
}
BENCHMARK(BM_UndoRedoMovePart)->Unit(benchmark::kMicrosecond);

// The heaviest single edit: a part in the middle of the list with four wires,
// recreated in place with its wires on every undo.
void BM_UndoRedoDeleteWiredPart(benchmark::State &state) {
    FullCircuit f;
    f.history.begin();
    f.c.deletePart(f.c.partAt(21));
    f.history.end();
    undoRedo(state, f);
}
BENCHMARK(BM_UndoRedoDeleteWiredPart)->Unit(benchmark::kMicrosecond);

// What every press and key costs to bracket, whether or not it edits.
void BM_RecordOneAction(benchmark::State &state) {
    FullCircuit f;
    for (auto _ : state) {
        f.history.begin();
        benchmark::DoNotOptimize(f.history.end());
    }
}
BENCHMARK(BM_RecordOneAction)->Unit(benchmark::kMicrosecond);

// The drag's judgement of a drop (run on every pointer move of a drag, so the
// outline can warn): the whole circuit selected, every wire and pin in play.
void BM_JudgeDropOfEverything(benchmark::State &state) {
    FullCircuit f;
    std::vector<CanvasObject *> all;
    for (int i = 0; i < f.c.partCount(); ++i) all.push_back(f.c.partAt(i)->body);
    for (auto _ : state) benchmark::DoNotOptimize(falseContactsOf(f.c, all));
}
BENCHMARK(BM_JudgeDropOfEverything)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
