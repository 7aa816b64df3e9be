// The mask record (0x029E): a mask covers a char_id span while a variable is non-zero. A record
// with an id type other than 2 or a scope of 2 or more is refused with its message.
#include "reader/structured/document/DocumentParsing.h"

#include "reader/engine/bridges/FrontEndBridge.h"

namespace {

constexpr char kIdTypeMessage[] = "マスク対象のID番号タイプエラー";
constexpr char kScopeMessage[] = "マスク対象のscopeエラー";

} // namespace

int readMaskRecord(ParseContext& /*context*/, RecordCursor& outer, RecordCursor& body,
    const RecordBounds& bounds, NodeList& list)
{
    // counted text; id type (2); first id; second id (the char_id value); counted variable name;
    // scope (0 the entry's, 1 the book's); has-colour; 1: a colour record; toggle; end byte.
    auto node = std::make_unique<MaskNode>();
    node->text = body.countedString();
    node->idType = body.u8();
    if (!body.ok())
        return kDocParseError;
    if (node->idType != 2) {
        frontEnd().showWarning(QString::fromUtf8(kIdTypeMessage));
        return kDocParseError;
    }
    node->firstId = body.id();
    node->secondId = body.id();
    node->variableName = body.countedString();
    node->scope = body.u8();
    if (!body.ok())
        return kDocParseError;
    if (node->scope >= 2) {
        frontEnd().showWarning(QString::fromUtf8(kScopeMessage));
        return kDocParseError;
    }
    node->hasColour = body.u8();
    if (!body.ok())
        return kDocParseError;
    if (node->hasColour == 1 && readColourRecord(body, node->colour) != kDocOk)
        return kDocParseError;
    node->toggle = body.u8();
    const int status = finishRecord(outer, body, bounds);
    if (status != kDocOk)
        return status;
    list.push_back(std::move(node));
    return kDocOk;
}
