/*
 * Turns the bytes of a document into parts and wires on a circuit, in stages that each finish
 * before the next begins. The bytes become UTF-8 text, pugixml builds a tree from it, and a walk
 * over that tree checks the references and what surrounds the root. readDocument then gathers
 * planned parts and planned wires in plain vectors, turning the record positions that wires use
 * into indexes of planned parts. Every refusal returns from these stages with a status and a
 * message. Only afterwards does it call beforeBuild and touch the circuit, parts first, because a
 * wire needs the pins of both its parts.
 */
#include "document/dps_reader.h"

#include "circuit/circuit.h"

#include "base/text.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Only these names are ever looked up; every other element is Other, so that
// "first child element, whatever its name" still works.
enum class Tag : std::uint8_t {
    Other,
    COMP,
    CONN,
    POINT,
    POSX,
    POSY,
    MODEL,
    SRCT,
    SRCI,
    DSTT,
    DSTI
};

// The match is exact and case-sensitive, so an element called posx is Other. The array's size is
// spelled out: a new tag needs its entry here and a larger count.
Tag tagOf(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Tag>, 10> names = {{
        {"COMP", Tag::COMP},
        {"CONN", Tag::CONN},
        {"POINT", Tag::POINT},
        {"POSX", Tag::POSX},
        {"POSY", Tag::POSY},
        {"MODEL", Tag::MODEL},
        {"SRCT", Tag::SRCT},
        {"SRCI", Tag::SRCI},
        {"DSTT", Tag::DSTT},
        {"DSTI", Tag::DSTI},
    }};
    for (const auto &[n, t] : names)
        if (n == name) return t;
    return Tag::Other;
}

// ---- from the file's bytes to UTF-8

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr cuts at the end of the text, so a text shorter than the prefix simply compares
    // unequal.
    return s.substr(0, prefix.size()) == prefix;
}

// Works in steps of two bytes; an odd byte at the end is dropped. A surrogate without its partner
// is handed to appendUtf8 as it stands.
std::string fromUtf16(std::string_view s, bool bigEndian) {
    std::string out;
    out.reserve(s.size());
    // The casts to uint8_t matter where char is signed: a byte such as 0xD8 would otherwise be
    // extended with ones and spoil the combined unit.
    auto unit = [&](std::size_t i) {
        const auto a = std::uint8_t(s[i]), b = std::uint8_t(s[i + 1]);
        return char32_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < s.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step below skips the low half, which is already used.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string fromUtf32(std::string_view s, bool bigEndian) {
    std::string out;
    out.reserve(s.size());
    // Needs four whole bytes per character, so one to three left over at the end are ignored.
    for (std::size_t i = 0; i + 3 < s.size(); i += 4) {
        char32_t c = 0;
        for (int k = 0; k < 4; ++k) {
            // Bytes are taken from the most significant down: offsets 0, 1, 2, 3 for big-endian
            // and 3, 2, 1, 0 for little-endian.
            const auto b = char32_t(std::uint8_t(s[i + std::size_t(bigEndian ? k : 3 - k)]));
            c = c << 8 | b;
        }
        appendUtf8(out, c);
    }
    return out;
}

// The encoding the declaration names, if the text starts with one.
std::string declaredEncoding(std::string_view s) {
    if (!startsWith(s, "<?xml")) return {};
    const std::size_t end = s.find("?>");
    // When the closing mark is missing, end is npos and the whole text is searched.
    const std::string_view decl = s.substr(0, end);
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t i = decl.find_first_of("\"'", at);
    if (i == std::string_view::npos) return {};
    // The value ends at the same kind of quote that opened it, so both quoting styles work. The
    // result is in lower case, which the name comparisons below rely on.
    const std::size_t close = decl.find(decl[i], i + 1);
    if (close == std::string_view::npos) return {};
    return toLowerAscii(decl.substr(i + 1, close - i - 1));
}

bool isLatin1Name(const std::string &name) {
    return name == "iso-8859-1" || name == "iso8859-1" || name == "iso_8859-1" ||
           name == "latin1" || name == "latin-1" || name == "l1";
}

// Encodings that write the document's ASCII as ASCII, so a declaration naming
// one still describes the bytes the writer produces.
bool asciiCompatible(const std::string &name) {
    static const char *const names[] = {"utf-8",        "utf8",         "us-ascii",    "ascii",
                                        "gb2312",       "gbk",          "gb18030",     "big5",
                                        "euc-jp",       "euc-kr",       "shift_jis",   "koi8-r",
                                        "windows-1250", "windows-1251", "windows-1252"};
    if (isLatin1Name(name) || startsWith(name, "iso-8859-")) return true;
    for (const char *n : names)
        if (name == n) return true;
    return false;
}

// The text as UTF-8, after the byte-order mark or the declaration: UTF-16 and
// UTF-32 by their marks or by how "<?" is laid out, ISO-8859-1 (and its other
// names) as declared, anything else as the UTF-8 it is almost always.
std::string toUtf8Text(std::string_view s) {
    using namespace std::string_view_literals;
    if (startsWith(s, "\xEF\xBB\xBF")) return std::string(s.substr(3));
    // The UTF-32 marks must be tried before the UTF-16 ones: FF FE 00 00 also starts with FF FE
    // and would be taken for UTF-16. The sv suffix keeps the zero bytes in the prefix; a plain
    // literal would end at the first of them.
    if (startsWith(s, "\x00\x00\xFE\xFF"sv)) return fromUtf32(s.substr(4), true);
    if (startsWith(s, "\xFF\xFE\x00\x00"sv)) return fromUtf32(s.substr(4), false);
    if (startsWith(s, "\x00\x00\x00<"sv)) return fromUtf32(s, true);
    if (startsWith(s, "<\x00\x00\x00"sv)) return fromUtf32(s, false);
    if (startsWith(s, "\xFE\xFF")) return fromUtf16(s.substr(2), true);
    if (startsWith(s, "\xFF\xFE")) return fromUtf16(s.substr(2), false);
    if (startsWith(s, "\x00<\x00?"sv)) return fromUtf16(s, true);
    if (startsWith(s, "<\x00?\x00"sv)) return fromUtf16(s, false);
    if (isLatin1Name(declaredEncoding(s))) {
        std::string out;
        out.reserve(s.size());
        // An ISO-8859-1 byte is its own code point, so 0xE9 becomes U+00E9, two bytes in UTF-8.
        for (const char c : s) appendUtf8(out, char32_t(std::uint8_t(c)));
        return out;
    }
    return std::string(s);
}

// ---- well-formedness the parser leaves to its user

// Line (from 1) and column (from 1, in characters) of a byte offset.
std::pair<int, int> lineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    // Clamps the offset to the text, so a negative one means the start and one past the end means
    // the end.
    const std::size_t end = std::min(text.size(), std::size_t(std::max<std::ptrdiff_t>(offset, 0)));
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, int(utf8Length(text.substr(lineStart, end - lineStart))) + 1};
}

const char *describe(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_out_of_memory: return "内存不足";
    case pugi::status_unrecognized_tag: return "无法识别的标记";
    case pugi::status_bad_pi: return "处理指令或XML声明有误";
    case pugi::status_bad_comment: return "注释有误";
    case pugi::status_bad_cdata: return "CDATA段有误";
    case pugi::status_bad_doctype: return "文档类型声明有误";
    case pugi::status_bad_pcdata: return "文本内容有误";
    case pugi::status_bad_start_element: return "开始标记有误";
    case pugi::status_bad_attribute: return "属性有误";
    case pugi::status_bad_end_element: return "结束标记有误";
    case pugi::status_end_element_mismatch: return "结束标记与开始标记不配对";
    case pugi::status_no_document_element: return "文件中没有根元素";
    default: return "无法解析";
    }
}

// Replaces the five predefined entities and character references; false with
// the offending reference in `bad` for any other (no document declares its own).
bool decodeReferences(std::string_view s, std::string *out, std::string *bad) {
    out->clear();
    out->reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            *out += s[i];
            continue;
        }
        // Without a semicolon the name is left empty, which matches nothing below, so a bare
        // ampersand is refused and reported as just that character.
        const std::size_t semi = s.find(';', i);
        const std::string_view name =
            s.substr(i + 1, semi == std::string_view::npos ? 0 : semi - i - 1);
        static constexpr std::pair<std::string_view, char> predefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        bool done = false;
        for (const auto &[n, c] : predefined)
            if (name == n) {
                *out += c;
                done = true;
            }
        if (!done && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t v = 0;
            // Eight digits at most keep v within 32 bits, since FFFFFFFF just fits and 99999999 is
            // smaller. A longer number may wrap in the loop, but ok is already false by then.
            bool ok = !digits.empty() && digits.size() <= 8;
            for (const char c : digits) {
                // Setting bit 0x20 turns A to F into a to f, so hex digits work in either case.
                // The x itself must be lower case. Both &#x41; and &#65; give 65, the letter A.
                int d = c >= '0' && c <= '9'                            ? c - '0'
                        : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                        : -1;
                if (d < 0) ok = false;
                v = v * (hex ? 16 : 10) + std::uint32_t(std::max(d, 0));
            }
            // Only characters XML allows.
            ok = ok && (v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                        (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF));
            if (ok) {
                appendUtf8(*out, char32_t(v));
                done = true;
            }
        }
        if (!done) {
            *bad = std::string(s.substr(i, semi == std::string_view::npos ? 1 : semi - i + 1));
            return false;
        }
        // Resumes after the semicolon, so decoded output is not scanned again: &amp;lt; becomes
        // the four characters &lt; and not a bracket.
        i = semi;
    }
    return true;
}

// root is a handle into doc and is usable only while this object lives. text is kept beside the
// tree because fail counts lines and columns in it.
struct Parsed {
    std::string text; // UTF-8
    pugi::xml_document doc;
    pugi::xml_node root;
    XmlDeclaration declaration;
    std::string error;
};

void fail(Parsed &out, std::ptrdiff_t offset, const std::string &what) {
    const auto [line, column] = lineAndColumn(out.text, offset);
    out.error = fmt::format("文件不是格式正确的XML文档（第{}行第{}列）：{}", line, column, what);
}

// Every reference in text and attribute values is known, and after the root
// element only comments, processing instructions and blanks follow. Walked
// without recursion: a hostile file may nest deeply.
bool checkTree(Parsed &out) {
    // The decoded text is thrown away here; only the verdict counts. textOf and typeOf decode
    // again later and can ignore the return value because this walk has passed.
    std::string decoded, bad;
    for (pugi::xml_node n = out.doc.first_child(); n;) {
        if (n.type() == pugi::node_pcdata && !decodeReferences(n.value(), &decoded, &bad)) {
            fail(out, n.offset_debug(), fmt::format("未定义的实体“{}”", bad));
            return false;
        }
        // An attribute is reported at the position of the element that holds it. CDATA is not
        // examined, since an ampersand there is ordinary text.
        for (const pugi::xml_attribute a : n.attributes())
            if (!decodeReferences(a.value(), &decoded, &bad)) {
                fail(out, n.offset_debug(), fmt::format("未定义的实体“{}”", bad));
                return false;
            }
        // Goes down first, then sideways, and otherwise climbs until an ancestor has a next
        // sibling. Climbing past the document node leaves n empty, which ends the loop.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
    for (pugi::xml_node n = out.doc.first_child(); n; n = n.next_sibling()) {
        // The first element becomes the root. A second element, or text or CDATA at this level, is
        // refused, and whether root is already set picks the message. Blanks between nodes do not
        // arrive here because the parser was not asked to keep them.
        if (n.type() == pugi::node_element || n.type() == pugi::node_pcdata ||
            n.type() == pugi::node_cdata) {
            if (!out.root && n.type() == pugi::node_element) {
                out.root = n;
                continue;
            }
            fail(out, n.offset_debug(), out.root ? "根元素之后还有内容" : "根元素之前有文本");
            return false;
        }
    }
    return true;
}

bool parse(std::string_view bytes, Parsed &out) {
    out.text = toUtf8Text(bytes);
    // As a fragment, text outside the root element is kept, so that it can be
    // refused below rather than silently dropped. References are left as
    // written and checked here: the parser would keep an unknown one as text.
    constexpr unsigned options = pugi::parse_fragment | pugi::parse_cdata |
                                 pugi::parse_wconv_attribute | pugi::parse_eol |
                                 pugi::parse_declaration;
    // load_buffer parses a copy, so out.text stays unchanged and the offsets the parser reports
    // can be looked up in it. The encoding is fixed to UTF-8 because toUtf8Text has already
    // converted the bytes.
    const pugi::xml_parse_result r =
        out.doc.load_buffer(out.text.data(), out.text.size(), options, pugi::encoding_utf8);
    if (!r) {
        // What stopped the parser at the very end is a text that stops early.
        const bool atEnd = r.offset + 1 >= std::ptrdiff_t(out.text.size());
        fail(out, r.offset, atEnd ? "文件在文档结束之前就结束了" : describe(r.status));
        return false;
    }
    if (!checkTree(out)) return false;
    // A fragment without any element counts as a successful parse, so an empty document is caught
    // here and not by the parser's status.
    if (!out.root) {
        fail(out, std::ptrdiff_t(out.text.size()), "文件中没有根元素");
        return false;
    }
    const pugi::xml_node decl = out.doc.first_child();
    // A declaration with no version, or none at all, leaves the default XmlDeclaration in place.
    if (decl.type() == pugi::node_declaration && *decl.attribute("version").value()) {
        out.declaration.version = decl.attribute("version").value();
        out.declaration.encoding = decl.attribute("encoding").value();
        // A missing encoding stays empty and will not be written. One such as UTF-16 is replaced
        // by the default, because the writer's single-byte text would contradict it.
        if (!out.declaration.encoding.empty() &&
            !asciiCompatible(toLowerAscii(out.declaration.encoding)))
            out.declaration.encoding = XmlDeclaration().encoding;
        const pugi::xml_attribute standalone = decl.attribute("standalone");
        out.declaration.standalone = !standalone                                     ? ""
                                     : std::string_view(standalone.value()) == "yes" ? "yes"
                                                                                     : "no";
    }
    return true;
}

// A value element's text: its own text and CDATA, references replaced.
std::string textOf(pugi::xml_node n) {
    // Pieces are joined in document order, so a number split between text and CDATA reads as one.
    // Text inside nested elements is not included.
    std::string text, piece, bad;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_cdata) text += c.value();
        if (c.type() == pugi::node_pcdata && decodeReferences(c.value(), &piece, &bad))
            text += piece;
    }
    return text;
}

// The first child element of that tag; an empty node when there is none.
pugi::xml_node child(pugi::xml_node parent, Tag tag) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && tagOf(c.name()) == tag) return c;
    return {};
}

// Used with nextElement to step through records and the node within each one without looking at
// names. The empty node returned at the end tests false and stops the loops.
pugi::xml_node firstElement(pugi::xml_node parent) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return {};
}

pugi::xml_node nextElement(pugi::xml_node n) {
    for (pugi::xml_node c = n.next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return {};
}

// A missing element and unreadable text both give -1. For a wire's ends that fails to resolve,
// while for a position -1 is an ordinary coordinate within range.
std::int32_t valueOf(pugi::xml_node parent, Tag tag) {
    const pugi::xml_node c = child(parent, tag);
    return c ? documentInteger(textOf(c)) : -1;
}

std::int32_t typeOf(pugi::xml_node n) {
    const pugi::xml_attribute a = n.attribute("TYPE");
    std::string value, bad;
    if (a) decodeReferences(a.value(), &value, &bad);
    return documentInteger(value, bool(a));
}

// slot is a palette slot, already checked to be free in this document.
struct PlannedPart {
    int slot;
    int x, y;
};
// srcPart and dstPart index the planned parts, not the document's records; the base offset is
// added only when the wire is built.
struct PlannedWire {
    int srcPart, srcPin, dstPart, dstPin;
    std::uint8_t style;
    std::vector<Point> points;
};

// Both limits are included: 1000000 is accepted and 1000001 is not.
bool inRange(std::int32_t v) {
    return v >= -MaxDocumentCoordinate && v <= MaxDocumentCoordinate;
}

std::string outOfRange(std::int32_t v) {
    return fmt::format("文件中的坐标{}超出画布范围（{}到{}）。", v, -MaxDocumentCoordinate,
                       MaxDocumentCoordinate);
}

// The counterpart of wireTypeOfStyle. A wire without a TYPE arrives as -1 and becomes straight.
std::uint8_t styleOfWireType(std::int32_t type) {
    switch (type) {
    case 2: return WireElbowHorizontal;
    case 3: return WireElbowVertical;
    default: return WireStraight; // 1, and anything else: a new wire's default
    }
}

} // namespace

std::string documentRefusal(const std::string &fileName, const std::string &detail) {
    if (fileName.empty()) return "无法读取单片机仿真文件：\n" + detail;
    return fmt::format("无法读取单片机仿真文件{}：\n{}", fileName, detail);
}

std::int32_t documentInteger(std::string_view text, bool present) {
    std::int64_t v = 0;
    if (!present || !parseDigitsInt64(trimmedView(text), &v)) return -1;
    // Going through unsigned types keeps the low 32 bits: 4294967301 becomes 5 and 4294967295
    // becomes -1.
    return std::int32_t(std::uint32_t(std::uint64_t(v)));
}

std::string DpsReadResult::notice() const {
    if (droppedWires == 0) return {};
    return fmt::format("有{}条连线的两端没有都连到已有元件的引脚上，这些连线没有载入。",
                       droppedWires);
}

DpsReadResult readDocument(std::string_view text, Circuit &circuit, const std::string &fileName,
                           const std::function<void()> &beforeBuild) {
    DpsReadResult result;
    Parsed parsed;
    if (!parse(text, parsed)) {
        result.status = DpsReadStatus::NotWellFormed;
        result.error = documentRefusal(fileName, parsed.error);
        return result;
    }
    const pugi::xml_node comp = child(parsed.root, Tag::COMP);
    const pugi::xml_node conn = child(parsed.root, Tag::CONN);
    // The root's own name is not compared; these two children decide. An empty COMP or CONN
    // element still counts as present.
    if (!comp || !conn) {
        result.status = DpsReadStatus::MissingSections;
        result.error = documentRefusal(fileName, "文件中缺少COMP或CONN元素，不是单片机仿真文件。");
        return result;
    }

    // Plan everything first, so nothing is built from a document that is refused.
    std::vector<PlannedPart> parts;
    std::vector<int> builtIndexOfRecord; // -1 for a record that created nothing
    std::array<bool, PaletteSlotCount> slotTaken{};
    for (pugi::xml_node rec = firstElement(comp); rec; rec = nextElement(rec)) {
        // Pushed before any test can skip the record, so the index equals the record's position.
        // Three records with an unknown TYPE in the second give 0, -1, 1, and a wire naming record
        // 2 reaches planned part 1.
        builtIndexOfRecord.push_back(-1);
        const pugi::xml_node node = firstElement(rec);
        if (!node) continue;
        PartClass cls;
        if (!classOfDocType(typeOf(node), &cls)) continue;
        const int variant = classInfo(cls).multiVariant ? valueOf(node, Tag::MODEL) : 0;
        const int slot = paletteSlotOf(cls, variant);
        // Comes before the coordinates are read, so a record that creates nothing cannot refuse
        // the document by its position.
        if (slot < 0 || slotTaken[slot]) continue;
        const std::int32_t x = valueOf(node, Tag::POSX), y = valueOf(node, Tag::POSY);
        for (std::int32_t v : {x, y}) {
            if (!inRange(v)) {
                result.status = DpsReadStatus::OutOfRange;
                result.error = documentRefusal(fileName, outOfRange(v));
                return result;
            }
        }
        slotTaken[slot] = true;
        // The size before the push is the index the new part will get, so this line must stay
        // ahead of push_back.
        builtIndexOfRecord.back() = int(parts.size());
        parts.push_back({slot, x, y});
    }

    // Turns a record position and pin number into a planned part, false if either names nothing.
    // The order of tests matters: part must be known to be at least 0 before it indexes parts. A
    // class with two pins accepts 0 and 1.
    auto resolve = [&](std::int32_t record, std::int32_t pin, int *part) {
        if (record < 0 || record >= std::int32_t(builtIndexOfRecord.size())) return false;
        *part = builtIndexOfRecord[std::size_t(record)];
        if (*part < 0) return false;
        const int pins = int(classInfo(PaletteItems[parts[*part].slot].cls).pins.size());
        return pin >= 0 && pin < pins;
    };

    std::vector<PlannedWire> wires;
    for (pugi::xml_node rec = firstElement(conn); rec; rec = nextElement(rec)) {
        const pugi::xml_node node = firstElement(rec);
        if (!node) continue; // an empty record names no wire at all
        PlannedWire w;
        const std::int32_t srct = valueOf(node, Tag::SRCT), srci = valueOf(node, Tag::SRCI);
        const std::int32_t dstt = valueOf(node, Tag::DSTT), dsti = valueOf(node, Tag::DSTI);
        // When the source fails the destination is not tried, so w may be partly unset and is
        // discarded. The wire counts once even if both ends are bad.
        if (!resolve(srct, srci, &w.srcPart) || !resolve(dstt, dsti, &w.dstPart)) {
            ++result.droppedWires;
            continue;
        }
        w.srcPin = srci;
        w.dstPin = dsti;
        w.style = styleOfWireType(typeOf(node));
        const pugi::xml_node point = child(node, Tag::POINT);
        for (pugi::xml_node pr = point ? firstElement(point) : pugi::xml_node(); pr;
             pr = nextElement(pr)) {
            const pugi::xml_node pn = firstElement(pr);
            if (!pn) continue;
            const std::int32_t x = valueOf(pn, Tag::POSX), y = valueOf(pn, Tag::POSY);
            // One bend point out of range refuses the whole document, but only on a wire whose
            // ends both resolved; dropped wires have left the loop by now.
            for (std::int32_t v : {x, y}) {
                if (!inRange(v)) {
                    result.status = DpsReadStatus::OutOfRange;
                    result.error = documentRefusal(fileName, outOfRange(v));
                    return result;
                }
            }
            w.points.emplace_back(x, y);
        }
        wires.push_back(std::move(w));
    }

    // No refusal can follow this call. The test is needed because calling an empty std::function
    // throws.
    if (beforeBuild) beforeBuild();
    Canvas &canvas = circuit.canvas();
    // Read after beforeBuild, which may change the number of parts. With three parts already
    // present, planned part 1 is part 4, which relies on new parts being appended in plan order.
    const int base = circuit.partCount();
    canvas.holdRepaints();
    for (const PlannedPart &p : parts) {
        Part *part = circuit.createInSlot(p.slot);
        circuit.movePartTo(part->body, p.x, p.y);
    }
    // Runs after all parts exist, since either end may name any of them. Bend points are appended
    // in document order.
    for (const PlannedWire &w : wires) {
        Wire *c = canvas.newConnection(circuit.pinAt(base + w.srcPart, w.srcPin),
                                       circuit.pinAt(base + w.dstPart, w.dstPin), 0, 0);
        c->setStyle(w.style);
        for (const Point &pt : w.points) c->appendBendPoint(pt);
    }
    canvas.releaseRepaints();
    // Set only on success; a refused document returns the default declaration.
    result.declaration = parsed.declaration;
    return result;
}
