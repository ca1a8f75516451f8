#pragma once
// Writing a circuit as a .dps document, byte for byte: the declaration, CR LF
// after every line, two spaces per nesting level, "<X/>" for empty elements.
// The same text serves the file, the snapshot and the modified test.

#include <string>

class Circuit;

// The XML declaration a document object carries. An empty field is not written.
struct XmlDeclaration {
    std::string version = "1.0";
    std::string encoding = "iso-8859-1";
    std::string standalone; // "yes", "no" or empty
    bool operator==(const XmlDeclaration &) const = default;
};

// The declaration's line, CR LF included.
std::string declarationLine(const XmlDeclaration &declaration);

// Wire style to the document's wire TYPE; 0 when the style has no code (curved).
int wireTypeOfStyle(int style);

// The whole document text of the circuit, declaration included: bytes, ASCII
// only.
std::string writeDocument(const Circuit &circuit, const XmlDeclaration &declaration = {});
