// The book's display record (0x0184): writing direction, holding, spacing, margin, fonts, bold
// and the line-break settings the book asks for.
#include "reader/structured/document/DocumentParsing.h"

int readDisplayRecord(RecordCursor& cursor, DisplayRecord& record)
{
    RecordBounds bounds;
    RecordCursor body;
    // The record's length must lie within what encloses it.
    if (expectRecord(cursor, 0x0184, bounds, body) != kDocOk)
        return kDocParseError;
    // @6: writing direction; @7: not read; @8: holding; @9: five counted strings (character
    // spacing, line spacing, margin, font names, font size); bold; 2 bytes; two line-break
    // codes; 1 byte; three counted strings (the line-break character sets).
    record.writingDirection = body.u8();
    body.skip(1);
    record.holding = body.u8();
    record.charSpacing = body.countedString();
    record.lineSpacing = body.countedString();
    record.margin = body.countedString();
    record.fontNames = body.countedString();
    record.fontSize = body.countedString();
    record.bold = body.u8();
    body.skip(2);
    record.lineBreakCode1 = body.u8();
    record.lineBreakCode2 = body.u8();
    body.skip(1);
    record.lineStartForbidden = body.countedString();
    record.lineEndForbidden = body.countedString();
    record.thirdLineBreakSet = body.countedString();
    if (!body.ok())
        return kDocParseError;
    cursor.seek(bounds.end);
    return cursor.ok() ? kDocOk : kDocParseError;
}
