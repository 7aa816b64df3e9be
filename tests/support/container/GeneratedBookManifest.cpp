// The books made by rule as a manifest names them, for tlfwrite: the writer reads the rest of the
// manifest and hands the "generated" object here.
#include "tests/support/container/GeneratedBooks.h"

#include "tests/support/container/LinkedBook.h"

bool generatedDocumentFromJson(const QJsonObject& generated, MainDocumentPlan* plan, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString kind = generated.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("longEntry")) {
        const qint64 size = manifestNumber(generated, "bytes", 61440);
        if (size < 1 || size > 16 * 1024 * 1024)
            return fail(QStringLiteral("\"bytes\" of a generated long entry must be 1..16777216"));
        *plan = longEntryDocument(static_cast<std::uint32_t>(size));
    } else if (kind == QLatin1String("manyEntries")) {
        const qint64 count = manifestNumber(generated, "count", 1000);
        if (count < 1 || count > 100000)
            return fail(QStringLiteral("\"count\" of a generated book must be 1..100000"));
        *plan = manyEntriesDocument(static_cast<int>(count));
    } else if (kind == QLatin1String("linked")) {
        *plan = linked_book::linkedDocument();
    } else {
        return fail(QStringLiteral("unknown generated book: %1").arg(kind));
    }
    return true;
}
