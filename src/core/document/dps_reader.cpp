#include "document/dps_reader.h"

#include "circuit/circuit.h"
#include "qt_core_types.h"

#include <QFile>
#include <QList>
#include <QPoint>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <array>
#include <vector>

namespace {

// Only these names are ever looked up; every other element is kept as Other so
// that "first child element, whatever its name" still works.
enum class Tag : quint8 { Other, COMP, CONN, POINT, POSX, POSY, MODEL, SRCT, SRCI, DSTT, DSTI };

Tag tagOf(QStringView name) {
    static const std::array<std::pair<QStringView, Tag>, 10> names = {{
        {u"COMP", Tag::COMP},
        {u"CONN", Tag::CONN},
        {u"POINT", Tag::POINT},
        {u"POSX", Tag::POSX},
        {u"POSY", Tag::POSY},
        {u"MODEL", Tag::MODEL},
        {u"SRCT", Tag::SRCT},
        {u"SRCI", Tag::SRCI},
        {u"DSTT", Tag::DSTT},
        {u"DSTI", Tag::DSTI},
    }};
    for (const auto &[n, t] : names)
        if (n == name) return t;
    return Tag::Other;
}

bool holdsValue(Tag t) {
    return t >= Tag::POSX;
}

// The element tree as a flat arena: no recursion, so deep nesting in a hostile
// file cannot exhaust the stack.
struct Node {
    Tag tag = Tag::Other;
    bool hasType = false;
    int firstChild = -1;
    int lastChild = -1;
    int next = -1;
    QString text; // only for value elements
    QString type; // the TYPE attribute
};

struct Tree {
    std::vector<Node> nodes;
    int root = -1;

    int child(int parent, Tag tag) const {
        for (int c = nodes[parent].firstChild; c >= 0; c = nodes[c].next)
            if (nodes[c].tag == tag) return c;
        return -1;
    }
    qint32 value(int parent, Tag tag) const {
        const int c = child(parent, tag);
        return c < 0 ? -1 : documentInteger(nodes[c].text);
    }
    qint32 type(int n) const { return documentInteger(nodes[n].type, nodes[n].hasType); }
};

struct Parsed {
    Tree tree;
    XmlDeclaration declaration;
    QString error;
};

// The parser reports standalone="yes" but cannot tell "no" from absent.
bool declaresStandalone(const QByteArray &text) {
    QByteArray head = text.left(512);
    head.replace('\0', QByteArray()); // UTF-16 files
    const int start = head.indexOf("<?xml");
    if (start < 0 || start > 4) return false; // only a byte-order mark may come first
    const int end = head.indexOf("?>", start);
    return end > start && head.mid(start, end - start).contains("standalone");
}

// A declaration written back must describe the ASCII bytes the writer produces.
bool asciiCompatible(const QString &encoding) {
    QStringEncoder enc(encoding.toLatin1().constData());
    if (!enc.isValid()) return false;
    const QString probe = QStringLiteral("<?xml version=\"1.0\"?>");
    const QByteArray bytes = enc.encode(probe);
    return bytes == probe.toLatin1();
}

bool parse(const QByteArray &text, Parsed &out) {
    QXmlStreamReader xml(text);
    std::vector<int> open;
    Tree &tree = out.tree;
    tree.nodes.reserve(size_t(text.size() / 16 + 8));
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!xml.documentVersion().isEmpty()) {
                out.declaration.version = xml.documentVersion().toString();
                out.declaration.encoding = xml.documentEncoding().toString();
                if (!out.declaration.encoding.isEmpty() &&
                    !asciiCompatible(out.declaration.encoding))
                    out.declaration.encoding = XmlDeclaration().encoding;
                out.declaration.standalone = xml.isStandaloneDocument() ? QStringLiteral("yes")
                                             : declaresStandalone(text) ? QStringLiteral("no")
                                                                        : QString();
            }
            break;
        case QXmlStreamReader::StartElement: {
            const int n = int(tree.nodes.size());
            Node node;
            node.tag = tagOf(xml.qualifiedName());
            const QXmlStreamAttributes attrs = xml.attributes();
            for (const QXmlStreamAttribute &a : attrs) {
                if (a.qualifiedName() == u"TYPE") {
                    node.hasType = true;
                    node.type = a.value().toString();
                    break;
                }
            }
            tree.nodes.push_back(std::move(node));
            if (open.empty()) {
                tree.root = n;
            } else {
                Node &parent = tree.nodes[open.back()];
                if (parent.lastChild < 0)
                    parent.firstChild = n;
                else
                    tree.nodes[parent.lastChild].next = n;
                parent.lastChild = n;
            }
            open.push_back(n);
            break;
        }
        case QXmlStreamReader::EndElement: open.pop_back(); break;
        case QXmlStreamReader::Characters:
            if (!open.empty() && holdsValue(tree.nodes[open.back()].tag))
                tree.nodes[open.back()].text += xml.text();
            break;
        default: break;
        }
    }
    if (xml.hasError()) {
        out.error = QStringLiteral("文件不是格式正确的XML文档（第%1行第%2列）：%3")
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber())
                        .arg(xml.errorString());
        return false;
    }
    return true;
}

struct PlannedPart {
    int slot;
    int x, y;
};
struct PlannedWire {
    int srcPart, srcPin, dstPart, dstPin;
    quint8 style;
    QList<QPoint> points;
};

bool inRange(qint32 v) {
    return v >= -MaxDocumentCoordinate && v <= MaxDocumentCoordinate;
}

QString outOfRange(qint32 v) {
    return QStringLiteral("文件中的坐标%1超出画布范围（%2到%3）。")
        .arg(v)
        .arg(-MaxDocumentCoordinate)
        .arg(MaxDocumentCoordinate);
}

QString refusal(const QString &fileName, const QString &detail) {
    if (fileName.isEmpty()) return QStringLiteral("无法读取单片机仿真文件：\n") + detail;
    return QStringLiteral("无法读取单片机仿真文件%1：\n%2").arg(fileName, detail);
}

quint8 styleOfWireType(qint32 type) {
    switch (type) {
    case 2: return WireElbowHorizontal;
    case 3: return WireElbowVertical;
    default: return WireStraight; // 1, and anything else: a new wire's default
    }
}

} // namespace

qint32 documentInteger(QStringView text, bool present) {
    if (!present) return -1;
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? qint32(quint32(quint64(v))) : -1;
}

QString DpsReadResult::notice() const {
    if (droppedWires == 0) return QString();
    return QStringLiteral("有%1条连线的两端没有都连到已有元件的引脚上，这些连线没有载入。")
        .arg(droppedWires);
}

DpsReadResult readDocument(const QByteArray &text, Circuit &circuit, const QString &fileName,
                           const std::function<void()> &beforeBuild) {
    DpsReadResult result;
    Parsed parsed;
    if (!parse(text, parsed)) {
        result.status = DpsReadStatus::NotWellFormed;
        result.error = refusal(fileName, parsed.error);
        return result;
    }
    const Tree &tree = parsed.tree;
    const int comp = tree.root < 0 ? -1 : tree.child(tree.root, Tag::COMP);
    const int conn = tree.root < 0 ? -1 : tree.child(tree.root, Tag::CONN);
    if (comp < 0 || conn < 0) {
        result.status = DpsReadStatus::MissingSections;
        result.error = refusal(fileName, QStringLiteral("文件中缺少COMP或CONN元素，"
                                                        "不是单片机仿真文件。"));
        return result;
    }

    // Plan everything first, so nothing is built from a document that is refused.
    std::vector<PlannedPart> parts;
    std::vector<int> builtIndexOfRecord; // -1 for a record that created nothing
    std::array<bool, PaletteSlotCount> slotTaken{};
    for (int rec = tree.nodes[comp].firstChild; rec >= 0; rec = tree.nodes[rec].next) {
        builtIndexOfRecord.push_back(-1);
        const int node = tree.nodes[rec].firstChild;
        if (node < 0) continue;
        PartClass cls;
        if (!classOfDocType(tree.type(node), &cls)) continue;
        const int variant = classInfo(cls).multiVariant ? tree.value(node, Tag::MODEL) : 0;
        const int slot = paletteSlotOf(cls, variant);
        if (slot < 0 || slotTaken[slot]) continue;
        const qint32 x = tree.value(node, Tag::POSX), y = tree.value(node, Tag::POSY);
        for (qint32 v : {x, y}) {
            if (!inRange(v)) {
                result.status = DpsReadStatus::OutOfRange;
                result.error = refusal(fileName, outOfRange(v));
                return result;
            }
        }
        slotTaken[slot] = true;
        builtIndexOfRecord.back() = int(parts.size());
        parts.push_back({slot, x, y});
    }

    auto resolve = [&](qint32 record, qint32 pin, int *part) {
        if (record < 0 || record >= qint32(builtIndexOfRecord.size())) return false;
        *part = builtIndexOfRecord[size_t(record)];
        if (*part < 0) return false;
        const int pins = int(classInfo(PaletteItems[parts[*part].slot].cls).pins.size());
        return pin >= 0 && pin < pins;
    };

    std::vector<PlannedWire> wires;
    for (int rec = tree.nodes[conn].firstChild; rec >= 0; rec = tree.nodes[rec].next) {
        const int node = tree.nodes[rec].firstChild;
        if (node < 0) continue; // an empty record names no wire at all
        PlannedWire w;
        const qint32 srct = tree.value(node, Tag::SRCT), srci = tree.value(node, Tag::SRCI);
        const qint32 dstt = tree.value(node, Tag::DSTT), dsti = tree.value(node, Tag::DSTI);
        if (!resolve(srct, srci, &w.srcPart) || !resolve(dstt, dsti, &w.dstPart)) {
            ++result.droppedWires;
            continue;
        }
        w.srcPin = srci;
        w.dstPin = dsti;
        w.style = styleOfWireType(tree.type(node));
        const int point = tree.child(node, Tag::POINT);
        for (int pr = point < 0 ? -1 : tree.nodes[point].firstChild; pr >= 0;
             pr = tree.nodes[pr].next) {
            const int pn = tree.nodes[pr].firstChild;
            if (pn < 0) continue;
            const qint32 x = tree.value(pn, Tag::POSX), y = tree.value(pn, Tag::POSY);
            for (qint32 v : {x, y}) {
                if (!inRange(v)) {
                    result.status = DpsReadStatus::OutOfRange;
                    result.error = refusal(fileName, outOfRange(v));
                    return result;
                }
            }
            w.points.append(QPoint(x, y));
        }
        wires.push_back(std::move(w));
    }

    if (beforeBuild) beforeBuild();
    Canvas &canvas = circuit.canvas();
    const int base = circuit.partCount();
    canvas.LockRepaint();
    for (const PlannedPart &p : parts) {
        Part *part = circuit.createInSlot(p.slot);
        circuit.movePartTo(part->Body, p.x, p.y);
    }
    for (const PlannedWire &w : wires) {
        Wire *c = canvas.NewConnection(circuit.pinAt(base + w.srcPart, w.srcPin),
                                       circuit.pinAt(base + w.dstPart, w.dstPin), 0, 0);
        c->SetStyle(w.style);
        for (const QPoint &pt : w.points) c->AppendBendPoint(corePoint(pt));
    }
    canvas.UnlockRepaint();
    result.declaration = parsed.declaration;
    return result;
}

DpsReadResult loadDocument(const QString &path, Circuit &circuit,
                           const std::function<void()> &beforeBuild) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DpsReadResult result;
        result.status = DpsReadStatus::CannotRead;
        result.error = refusal(path, file.errorString());
        return result;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        DpsReadResult result;
        result.status = DpsReadStatus::CannotRead;
        result.error = refusal(path, file.errorString());
        return result;
    }
    return readDocument(text, circuit, path, beforeBuild);
}
