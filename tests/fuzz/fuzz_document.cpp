// Feeds arbitrary bytes to the document reader. Beyond "no crash, no sanitizer
// report", every document the reader accepts must survive a second round
// unchanged: writing what was read, reading that and writing again gives the
// same text, and that second read drops nothing.

#include "circuit/circuit.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool circuitIsEmpty(const Circuit &c) {
    if (c.partCount() != 0 || c.canvas().objectCount() != 0 || c.canvas().connectionCount() != 0)
        return false;
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (c.slot(s)) return false;
    return true;
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_document: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Circuit first;
    const DpsReadResult r = readDocument(text, first);
    if (!r.ok()) {
        if (r.error.empty()) fail("refusal without a message");
        if (!circuitIsEmpty(first)) fail("refused document left parts behind");
        return 0;
    }
    if (r.droppedWires > 0 && r.notice().empty()) fail("dropped wires not reported");

    const std::string written = writeDocument(first, r.declaration);
    Circuit second;
    const DpsReadResult again = readDocument(written, second);
    if (!again.ok()) fail("the writer's own text was refused");
    if (again.droppedWires != 0) fail("the writer's own text lost wires");
    if (second.partCount() != first.partCount()) fail("part count changed on a round trip");
    if (writeDocument(second, again.declaration) != written) fail("round trip changed the text");
    return 0;
}
