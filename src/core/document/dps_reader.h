#pragma once
// Reading a .dps document back into a circuit. The text is parsed completely and
// checked before anything is built, so a refused document leaves the circuit as
// the caller handed it over. A caller replacing a circuit empties it in
// `beforeBuild`, which runs only once the document is known to load.
//
// Choices where documents the writer never produces are concerned:
// - a root without COMP or CONN, or text that is not well-formed XML, is refused
//   with a message saying where and what the parser found wrong;
// - a part record that creates nothing (unknown TYPE, wrong MODEL, empty record,
//   or a second record for an already filled palette slot) keeps its position:
//   wires name parts by record position, so one bad record does not shift every
//   later wire onto the wrong part. Wires to such a record are dropped;
// - a wire whose ends do not both name an existing pin is dropped and counted;
// - a coordinate beyond MaxDocumentCoordinate refuses the document: the editor
//   cannot produce one, and near the 32-bit limits canvas geometry overflows.

#include "document/dps_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Circuit;

constexpr int MaxDocumentCoordinate = 1000000;

enum class DpsReadStatus { Ok, CannotRead, NotWellFormed, MissingSections, OutOfRange };

struct DpsReadResult {
    DpsReadStatus status = DpsReadStatus::Ok;
    std::string error; // the message for the error box; empty when read
    int droppedWires = 0;
    // The declaration the text carried; the default one when it had none.
    XmlDeclaration declaration;

    bool ok() const { return status == DpsReadStatus::Ok; }
    // The message telling the user about dropped wires; empty when none were.
    std::string notice() const;
};

// A value element's text as the document reads it: a decimal 64-bit integer
// used as its low 32 bits; -1 when missing or not an integer.
std::int32_t documentInteger(std::string_view text, bool present = true);

// Builds the document's parts and wires into `circuit`, after `beforeBuild`.
// `text` is the file's bytes: UTF-8 unless a byte-order mark or the XML
// declaration says UTF-16, UTF-32 or ISO-8859-1. `fileName` only names the file
// in messages.
DpsReadResult readDocument(std::string_view text, Circuit &circuit,
                           const std::string &fileName = {},
                           const std::function<void()> &beforeBuild = {});

// The message for a document that could not be read at all (`detail` says why).
std::string documentRefusal(const std::string &fileName, const std::string &detail);
