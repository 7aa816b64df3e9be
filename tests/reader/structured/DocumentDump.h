// A text dump of a loaded main document (without the offsets at which records were found), so
// that two loads can be compared whole.
#pragma once

#include "reader/structured/document/DocumentModel.h"

#include <sstream>
#include <string>

// Declared ahead because dumpNode and dumpNodes call each other for nested lists.
inline void dumpNodes(std::ostream& out, const NodeList& nodes);

// Writes the name and current value, not the pointer, since addresses differ between two loads of
// the same document.
inline void dumpVariable(std::ostream& out, const VariableRecord* variable)
{
    if (variable == nullptr)
        out << "(none)";
    else
        out << variable->name << "=" << variable->currentValue;
}

// Writes one node in braces, recursing into its child lists and conditions. The casts rely on
// `kind` matching the node's real type. A kind with no case below gives just its number and text,
// and a null node gives "null" without braces.
inline void dumpNode(std::ostream& out, const CompiledNode* node)
{
    if (node == nullptr) {
        out << "null";
        return;
    }
    out << "{" << int(node->kind) << " " << node->text.value_or("-") << " ";
    switch (node->kind) {
    case NodeKind::LinkArea: {
        const auto& n = static_cast<const LinkAreaNode&>(*node);
        out << int(n.linkType) << n.anchorId.data() << n.secondId.data() << n.targetId.data() << int(n.flag);
        // The space before each point keeps the numbers apart: 1 and 23 would otherwise read the
        // same as 12 and 3.
        for (std::uint32_t p : n.points)
            out << " " << p;
        break;
    }
    case NodeKind::VariableReference:
        dumpVariable(out, static_cast<const VariableReferenceNode&>(*node).variable);
        break;
    case NodeKind::Assignment: {
        const auto& n = static_cast<const AssignmentNode&>(*node);
        dumpVariable(out, n.variable);
        out << " " << n.global << " " << n.value;
        break;
    }
    case NodeKind::Jump: {
        const auto& n = static_cast<const JumpNode&>(*node);
        out << n.targetText.value_or("-") << n.targetEntryId.data() << n.anchorId.data() << int(n.type);
        break;
    }
    case NodeKind::Mask: {
        const auto& n = static_cast<const MaskNode&>(*node);
        // The three colour parts are written even when `hasColour` is 0, so two loads match only
        // if those values match as well.
        out << int(n.idType) << n.firstId.data() << n.secondId.data() << n.variableName << int(n.scope)
            << int(n.hasColour) << int(n.colour[0]) << int(n.colour[1]) << int(n.colour[2]) << int(n.toggle);
        break;
    }
    case NodeKind::Object: {
        const auto& n = static_cast<const ObjectNode&>(*node);
        out << int(n.type) << n.id.data() << n.secondId.data() << n.mimeType << " " << n.sourceEntry;
        break;
    }
    case NodeKind::ObjectDisplay: {
        const auto& n = static_cast<const ObjectDisplayNode&>(*node);
        // For the two colours only their presence is written, as 0 or 1, not their values.
        out << n.id.data() << n.secondId.data() << int(n.flags) << n.firstColour.has_value()
            << n.secondColour.has_value();
        break;
    }
    case NodeKind::Comparison: {
        const auto& n = static_cast<const ComparisonNode&>(*node);
        dumpVariable(out, n.variable);
        out << " " << n.global << int(n.op) << " " << n.constant;
        break;
    }
    case NodeKind::AnyOf:
    case NodeKind::AllOf:
        // Both group kinds share this branch; the kind number written before the switch tells them
        // apart.
        dumpNodes(out, static_cast<const GroupNode&>(*node).children);
        break;
    case NodeKind::ConditionalBlock:
        // Follows the `next` links in a loop, so a chain of alternatives comes out flat within one
        // pair of braces: two links give " if ... then ... if ... then ...". The kind and text are
        // those of the first link.
        for (auto* n = static_cast<const ConditionalBlockNode*>(node); n != nullptr; n = n->next.get()) {
            out << " if ";
            dumpNode(out, n->condition.get());
            out << " then " << n->displayValue;
            dumpNodes(out, n->thenList);
            // An else branch that is there but empty gives " else[]", while a missing one gives
            // nothing, so the two stay distinct.
            if (n->otherwise) {
                out << " else";
                dumpNodes(out, *n->otherwise);
            }
        }
        break;
    }
    out << "}";
}

// Writes the nodes in list order. They need no separator because each brings its own braces; an
// empty list gives "[]".
inline void dumpNodes(std::ostream& out, const NodeList& nodes)
{
    out << "[";
    for (const NodePtr& node : nodes)
        dumpNode(out, node.get());
    out << "]";
}

// Describes one entry in full, a line for each part. describeDocument gives only the identifier
// and page name of an entry, so comparing the contents of entries takes this function too.
inline std::string describeEntry(const BookEntry& entry)
{
    std::ostringstream out;
    // The identifier is taken by length, six characters, rather than up to a terminator.
    out << std::string(entry.record.identifier, 6) << " " << entry.textEntryName.value_or("-") << " "
        << entry.textLength << " type " << int(entry.entryType) << "\n";
    // A segment is written as start+length, so one of 5 starting at 10 reads "10+5"; the anchors
    // below are written as start-end instead.
    for (const ContentSegment& s : entry.segments)
        out << " segment " << s.start << "+" << s.length << " " << s.prefix << "|" << s.suffix << " "
            << int(s.flag) << "\n";
    for (const auto& [key, a] : entry.anchors)
        out << " anchor " << key << " " << a.start << "-" << a.end << " " << a.startSegment << "/"
            << a.endSegment << "\n";
    // Without this flag no variable lines are written, so an entry whose variables were not read
    // looks the same as one that has none.
    if (entry.variablesRead) {
        for (const VariableRecord& v : entry.record.objectStates)
            out << " variable " << v.name << " " << int(v.kind) << " " << v.initialValue << " "
                << v.currentValue << "\n";
    }
    // This line is written even when the entry has no actions, and then ends in "[]".
    out << " own " << entry.displayValue;
    dumpNodes(out, entry.actions);
    out << "\n";
    for (const PageObject& o : entry.objects) {
        out << " object " << o.mode << " " << o.value;
        dumpNodes(out, o.areas);
        dumpNodes(out, o.actions);
        out << "\n";
    }
    return out.str();
}

// Describes the document's own records and then lists the entries of the volume it holds. The
// display line and the entry lines are left out when their record or volume is missing, which
// makes a load without them compare as different from one that has them.
inline std::string describeDocument(const DocumentRoot& root)
{
    std::ostringstream out;
    out << root.bookInfoEntryName << " " << root.contentEntryName << " " << root.currentVolumeIndex << "\n";
    for (const VariableRecord& v : root.globals)
        out << "global " << v.name << " " << int(v.kind) << " " << v.initialValue << " " << v.currentValue
            << "\n";
    for (const TocItem& t : root.toc)
        out << "toc " << t.title << " " << t.targetEntryId.data() << t.anchorId.data() << "\n";
    if (root.displayRecord) {
        const DisplayRecord& d = *root.displayRecord;
        // An unset optional is written as "-", which keeps it distinct from one set to an empty
        // string.
        out << "display " << int(d.writingDirection) << int(d.holding) << d.charSpacing.value_or("-")
            << d.lineSpacing.value_or("-") << d.margin.value_or("-") << d.fontNames.value_or("-")
            << d.fontSize.value_or("-") << int(d.bold) << int(d.lineBreakCode1) << int(d.lineBreakCode2)
            << d.lineStartForbidden.value_or("-") << d.lineEndForbidden.value_or("-")
            << d.thirdLineBreakSet.value_or("-") << "\n";
    }
    if (root.volume) {
        for (const auto& entry : root.volume->entries)
            out << "entry " << std::string(entry->record.identifier, 6) << " " << entry->pageEntryName
                << "\n";
    }
    return out.str();
}
