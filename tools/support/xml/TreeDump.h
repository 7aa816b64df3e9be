// The document tree as text, one node a line, indented by depth: the golden form of the tree
// tests and the form the fuzz target and the tree tool print.
//   element <id> <name> @<source offset> [flag] [name="value" ...]   (a vocabulary element)
//   unknown @<source offset>                                          (a name not in it)
//   text @<source offset> "<units>"                                   (units as UTF-8; U+000D as \r)
#pragma once

#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/DocumentWalk.h"
#include "reader/engine/xml/XmlReader.h"

#include <QString>

#include <string>

// Units as UTF-8 (a surrogate pair as one character), U+000D as \r.
inline std::string dumpUnits(const std::uint16_t* units, std::uint32_t count)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(units), static_cast<qsizetype>(count))
        .replace(QChar(0x0D), QStringLiteral("\\r"))
        .toUtf8()
        .toStdString();
}

// Attribute bytes as the reader delivered them: UTF-8 as it is, Shift_JIS bytes above 0x7F as \xNN.
inline std::string dumpAttributeBytes(const char* bytes)
{
    if (!engine().xmlEncodingIsSjis)
        return bytes;
    std::string out;
    static const char digits[] = "0123456789ABCDEF";
    for (const char* p = bytes; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80)
            out += *p;
        else
            out += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    }
    return out;
}

inline std::string dumpTreeNode(const DocNode* node)
{
    std::string line;
    if (node->type == kDocText) {
        const std::uint16_t* text = documentTreeText();
        line = "text @" + std::to_string(node->sourceOffset) + " \"";
        if (text && node->textStart >= 0)
            line += dumpUnits(text + node->textStart, node->textLength);
        return line + "\"";
    }
    if (node->type == kDocUnknown)
        return "unknown @" + std::to_string(node->sourceOffset);
    line = "element " + std::to_string(node->type) + " " + node->name + " @"
        + std::to_string(node->sourceOffset);
    if (node->textFlag)
        line += " flag";
    for (int i = 0; i < node->attributeCount; ++i)
        line += " " + dumpAttributeBytes(node->attributes[2 * i]) + "=\""
            + dumpAttributeBytes(node->attributes[2 * i + 1]) + "\"";
    return line;
}

// Walks without recursion, so a deeply nested tree dumps too.
inline std::string dumpDocumentTree()
{
    std::string out;
    const DocNode* root = documentTreeRoot();
    int depth = 0;
    for (const DocNode* node = root; node;) {
        out += std::string(static_cast<std::size_t>(2 * depth), ' ') + dumpTreeNode(node) + "\n";
        if (node->firstChild) {
            node = node->firstChild;
            ++depth;
            continue;
        }
        while (node && node != root && !node->nextSibling) {
            node = node->parent;
            --depth;
        }
        node = node && node != root ? node->nextSibling : nullptr;
    }
    return out;
}
