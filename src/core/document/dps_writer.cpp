/*
 * Builds the document text by appending to one string, from the declaration through the part
 * records to the wire records. Parts are written in list order, and a wire names its ends by part
 * position and pin index, the same numbers the reader resolves. The order of circuit.parts() must
 * therefore agree with partAt(i), or wires would be read back onto other parts. A map from pin
 * object to those numbers is filled before the connections are visited.
 */
#include "document/dps_writer.h"

#include "circuit/circuit.h"

#include <unordered_map>

namespace {

// Writes one whole line per call into a string it only refers to, so that string must outlive it.
// Nesting is not tracked: the caller pairs open and close with the same depth and tag. Values are
// integers, so nothing needs escaping.
class LineWriter {
public:
    explicit LineWriter(std::string &out) : m_out(out) {}

    void open(int depth, const char *tag) {
        indent(depth);
        m_out += '<';
        m_out += tag;
        m_out += ">\r\n";
    }
    // Depth 3, tag CtrlNode and type 2 give six spaces and a start tag with TYPE="2".
    void openWithType(int depth, const char *tag, int type) {
        indent(depth);
        m_out += '<';
        m_out += tag;
        m_out += " TYPE=\"";
        m_out += std::to_string(type);
        m_out += "\">\r\n";
    }
    void close(int depth, const char *tag) {
        indent(depth);
        m_out += "</";
        m_out += tag;
        m_out += ">\r\n";
    }
    void empty(int depth, const char *tag) {
        indent(depth);
        m_out += '<';
        m_out += tag;
        m_out += "/>\r\n";
    }
    void value(int depth, const char *tag, long long v) {
        indent(depth);
        m_out += '<';
        m_out += tag;
        m_out += '>';
        m_out += std::to_string(v);
        m_out += "</";
        m_out += tag;
        m_out += ">\r\n";
    }

private:
    void indent(int depth) { m_out.append(std::size_t(2 * depth), ' '); }
    std::string &m_out;
};

} // namespace

std::string declarationLine(const XmlDeclaration &d) {
    std::string out = "<?xml";
    auto attr = [&out](const char *name, const std::string &v) {
        if (v.empty()) return;
        out += ' ';
        out += name;
        out += "=\"";
        out += v;
        out += '"';
    };
    // XML fixes this order of version, encoding and standalone.
    attr("version", d.version);
    attr("encoding", d.encoding);
    attr("standalone", d.standalone);
    out += "?>\r\n";
    return out;
}

int wireTypeOfStyle(int style) {
    switch (style) {
    case WireStraight: return 1;
    case WireElbowHorizontal: return 2;
    case WireElbowVertical: return 3;
    default: return 0;
    }
}

std::string writeDocument(const Circuit &circuit, const XmlDeclaration &declaration) {
    std::string out;
    // Only an estimate to avoid regrowth: two parts and one connection reserve 256 + 320 + 320 =
    // 896 bytes, and a longer text still fits.
    out.reserve(
        std::size_t(256 + 160 * circuit.partCount() + 320 * circuit.canvas().connectionCount()));
    out += declarationLine(declaration);
    LineWriter w(out);
    w.open(0, "VEVUZA");

    // The element is written even with no parts, because the reader refuses a document that lacks
    // it.
    if (circuit.partCount() == 0) {
        w.empty(1, "COMP");
    } else {
        w.open(1, "COMP");
        for (const PartEntry &e : circuit.parts()) {
            const PartClassInfo &info = classInfo(e.part->kind);
            w.open(2, "record");
            w.openWithType(3, "CtrlNode", info.docType);
            w.value(4, "POSX", e.body->left());
            w.value(4, "POSY", e.body->top());
            if (info.multiVariant) {
                // A part that lost its slot has no variant to tell.
                const int s = circuit.slotOf(e.part);
                // s must be tested first because it indexes PaletteItems.
                if (s >= 0 && PaletteItems[s].cls == e.part->kind)
                    w.value(4, "MODEL", PaletteItems[s].variant);
            }
            w.close(3, "CtrlNode");
            w.close(2, "record");
        }
        w.close(1, "COMP");
    }

    // Pin objects to (part position, pin index); each pin belongs to one part,
    // so this gives what a search of the part list gives.
    std::unordered_map<const CanvasObject *, std::pair<int, int>> pinOwners;
    for (int i = 0; i < circuit.partCount(); ++i) {
        const Part *p = circuit.partAt(i);
        for (int j = 0; j < p->pinCount(); ++j)
            pinOwners.insert_or_assign(p->pins[j], std::pair{i, j});
    }
    // A pair of -1 marks an object that is no part's pin, which the loop below uses to skip the
    // connection.
    auto ownerOf = [&pinOwners](const CanvasObject *o) {
        const auto found = pinOwners.find(o);
        return found == pinOwners.end() ? std::pair<int, int>{-1, -1} : found->second;
    };

    const Canvas &canvas = circuit.canvas();
    // CONN is opened at the first wire actually written. The connection count cannot decide this,
    // as every connection may turn out to be skipped.
    bool anyWire = false;
    for (int k = 0; k < canvas.connectionCount(); ++k) {
        const Wire *c = canvas.connectionAt(k);
        // Internal connections (the potentiometer's track) and loose ends are
        // not wires between pins.
        const auto [st, si] = ownerOf(c->source());
        const auto [dt, di] = ownerOf(c->destination());
        if (st < 0 || si < 0 || dt < 0 || di < 0) continue;
        if (!anyWire) {
            w.open(1, "CONN");
            anyWire = true;
        }
        w.open(2, "record");
        // Zero means the style has no code, so the attribute is left out.
        if (const int type = wireTypeOfStyle(c->style()))
            w.openWithType(3, "CtrlNode", type);
        else
            w.open(3, "CtrlNode");
        // A wire from pin 0 of part 2 to pin 1 of part 5 is written as 2, 0, 5, 1.
        w.value(4, "SRCT", st);
        w.value(4, "SRCI", si);
        w.value(4, "DSTT", dt);
        w.value(4, "DSTI", di);
        if (c->pointCount() == 0) {
            w.empty(4, "POINT");
        } else {
            w.open(4, "POINT");
            // Bend points keep their order from source to destination list, since the reader
            // appends them as they come.
            for (const auto &p : c->pointList()) {
                w.open(5, "record");
                w.open(6, "CtrlNode");
                w.value(7, "POSX", p.x());
                w.value(7, "POSY", p.y());
                w.close(6, "CtrlNode");
                w.close(5, "record");
            }
            w.close(4, "POINT");
        }
        w.close(3, "CtrlNode");
        w.close(2, "record");
    }
    // Closes what the loop opened, or writes the empty element the reader still requires.
    if (anyWire)
        w.close(1, "CONN");
    else
        w.empty(1, "CONN");

    w.close(0, "VEVUZA");
    return out;
}
