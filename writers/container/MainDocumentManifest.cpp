// Reads the "document" object of a tlfwrite manifest into a main-document plan. Numbers may be
// JSON numbers or strings ("0x0210"); ids are strings padded with blanks to 6 bytes when written.
// The keys are listed in tools/tlfwrite/main.cpp.
#include "writers/container/MainDocumentWriter.h"

#include "writers/container/TextDefaults.h"

#include <QFile>
#include <QJsonArray>

namespace {

// Turns one document object into a plan by descending through the JSON as the plan nests: an entry
// leads to action lists and objects, those to actions and conditional blocks, and a block back to
// conditions and further action lists. Methods that can fail return false at once and the callers
// pass that up, so a partly filled plan can remain after a failure and must not be used. Keys that
// are not known are ignored.
class ManifestReader {
public:
    ManifestReader(const QString& baseDir, const GeneratedDocumentMaker& makeGenerated)
        : baseDir_(baseDir)
        , makeGenerated_(makeGenerated)
    {
    }

    bool read(const QJsonObject& document, MainDocumentPlan* plan);
    QString error() const { return error_; }

private:
    // Returns false so that callers can report and leave in one statement. The first message is
    // kept, since it names the cause nearest to the bad value.
    bool fail(const QString& text)
    {
        if (error_.isEmpty())
            error_ = text;
        return false;
    }
    // A JSON number becomes decimal digits with its fraction dropped, so 12.7 gives "12". A string
    // is taken as it stands, even when empty; the fallback serves a missing key and values that
    // are neither string nor number.
    static QByteArray bytes(const QJsonObject& object, const char* key, const QByteArray& fallback = {})
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            return value.toString().toUtf8();
        if (value.isDouble())
            return QByteArray::number(static_cast<qint64>(value.toDouble()));
        return fallback;
    }
    // Keeps a missing key apart from an empty value: the writer puts a flag byte before some
    // optional fields, and an empty string still counts as set.
    static std::optional<QByteArray> optionalBytes(const QJsonObject& object, const char* key)
    {
        if (!object.contains(QLatin1String(key)))
            return std::nullopt;
        return bytes(object, key);
    }
    static qint64 number(const QJsonObject& object, const char* key, qint64 fallback = 0)
    {
        return manifestNumber(object, key, fallback);
    }
    // Keeps the low 8 bits without a range check, so 0x0121 ends up as 0x21.
    static std::uint8_t byte(const QJsonObject& object, const char* key, std::uint8_t fallback = 0)
    {
        return static_cast<std::uint8_t>(number(object, key, fallback));
    }
    bool colour(const QJsonObject& object, const char* key, std::optional<std::array<std::uint8_t, 3>>* out);
    bool fileOrText(const QJsonObject& object, const char* textKey, const char* fileKey, QByteArray* out);

    bool variables(const QJsonArray& array, std::vector<DocVariablePlan>* out);
    bool test(const QJsonObject& object, DocTestPlan* out);
    bool condition(const QJsonObject& object, DocConditionPlan* out);
    bool action(const QJsonObject& object, DocActionPlan* out);
    bool actionList(const QJsonObject& object, DocActionListPlan* out);
    bool conditional(const QJsonObject& object, DocConditionalPlan* out);
    bool entry(const QJsonObject& object, DocEntryPlan* out);
    bool textDefaults(const QJsonObject& object, QByteArray* text);
    void display(const QJsonObject& object, DocDisplayPlan* out);

    QString baseDir_;
    // Held by reference, so the maker must outlive the reader. This holds in
    // mainDocumentPlanFromJson, where the reader is a local of the call that was given the maker.
    const GeneratedDocumentMaker& makeGenerated_;
    QString error_;
};

// A missing key is not an error: it leaves the colour unset, and the writer then writes no colour
// for it unless a flag asks for one. Components are cut to 8 bits, so 256 would become 0.
bool ManifestReader::colour(
    const QJsonObject& object, const char* key, std::optional<std::array<std::uint8_t, 3>>* out)
{
    if (!object.contains(QLatin1String(key)))
        return true;
    const QJsonArray array = object.value(QLatin1String(key)).toArray();
    // A value that is not an array converts to an empty one, so this check also catches a wrong
    // type.
    if (array.size() != 3)
        return fail(QStringLiteral("\"%1\" must be [red, green, blue]").arg(QLatin1String(key)));
    *out = std::array<std::uint8_t, 3> { static_cast<std::uint8_t>(array[0].toInt()),
        static_cast<std::uint8_t>(array[1].toInt()), static_cast<std::uint8_t>(array[2].toInt()) };
    return true;
}

// The file key wins when both keys are present. File content is taken byte for byte, while inline
// text goes through bytes() and may therefore also be a JSON number.
bool ManifestReader::fileOrText(
    const QJsonObject& object, const char* textKey, const char* fileKey, QByteArray* out)
{
    if (!object.contains(QLatin1String(fileKey))) {
        *out = bytes(object, textKey);
        return true;
    }
    QString path = object.value(QLatin1String(fileKey)).toString();
    // Relative paths are resolved against the manifest's base directory and not the working
    // directory, so the result does not depend on where the tool is started.
    if (!path.startsWith(QLatin1Char('/')))
        path = baseDir_ + QLatin1Char('/') + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    *out = file.readAll();
    return true;
}

bool ManifestReader::variables(const QJsonArray& array, std::vector<DocVariablePlan>* out)
{
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        DocVariablePlan variable;
        variable.name = bytes(object, "name");
        // A number is accepted as a name, since bytes() turns it into digits; a missing or empty
        // name stops the reading.
        if (variable.name.isEmpty())
            return fail(QStringLiteral("a variable has no name"));
        variable.initialValue = static_cast<std::int32_t>(number(object, "value"));
        variable.state = byte(object, "state", 2);
        out->push_back(variable);
    }
    return true;
}

// Fills the fields of each kind whatever the type is; writeTest later uses those its kind needs.
// An empty object is therefore a valid test: a comparison of a variable with an empty name against
// the constant "0".
bool ManifestReader::test(const QJsonObject& object, DocTestPlan* out)
{
    const QString type = object.value(QLatin1String("type")).toString(QStringLiteral("comparison"));
    if (type == QLatin1String("comparison"))
        out->kind = DocTestPlan::Kind::Comparison;
    else if (type == QLatin1String("variable"))
        out->kind = DocTestPlan::Kind::VariableReference;
    else if (type == QLatin1String("link"))
        out->kind = DocTestPlan::Kind::Link;
    else if (type == QLatin1String("skipped"))
        out->kind = DocTestPlan::Kind::Skipped;
    else
        return fail(QStringLiteral("unknown test type: %1").arg(type));
    out->variable = bytes(object, "variable");
    out->scope = byte(object, "scope");
    out->constant = bytes(object, "constant", "0");
    out->op = byte(object, "op");
    // With the default 0x21 the writer puts out a target entry id and an anchor id, but no second
    // id.
    out->linkType = byte(object, "linkType", 0x21);
    out->targetEntryId = bytes(object, "target");
    out->anchorId = bytes(object, "anchor", "      ");
    out->secondId = bytes(object, "second", "      ");
    for (const QJsonValue& point : object.value(QLatin1String("points")).toArray()) {
        const QJsonArray pair = point.toArray();
        if (pair.size() != 2)
            return fail(QStringLiteral("a link point must be [x, y]"));
        out->points.emplace_back(
            static_cast<std::int32_t>(pair[0].toDouble()), static_cast<std::int32_t>(pair[1].toDouble()));
    }
    out->linkByte = byte(object, "linkByte");
    out->skippedTag = static_cast<std::uint16_t>(number(object, "tag", 0x0210));
    return true;
}

// Kind 0 is a single test; another value makes a group whose members are read by calling this
// method again, to whatever depth the JSON has. A missing kind reads as 0, so an empty object
// gives one default test, and a group without children is accepted.
bool ManifestReader::condition(const QJsonObject& object, DocConditionPlan* out)
{
    out->kind = byte(object, "kind");
    out->context = byte(object, "context");
    if (out->kind == 0)
        return test(object.value(QLatin1String("test")).toObject(), &out->test);
    for (const QJsonValue& child : object.value(QLatin1String("children")).toArray()) {
        DocConditionPlan member;
        if (!condition(child.toObject(), &member))
            return false;
        out->children.push_back(member);
    }
    return true;
}

// As in test(), the fields of each kind are filled regardless of the type, and writeAction picks
// those it needs. Unlike a test, an action has no default type: a missing one reads as an empty
// string, is not found in the table and fails.
bool ManifestReader::action(const QJsonObject& object, DocActionPlan* out)
{
    using Kind = DocActionPlan::Kind;
    static const std::pair<const char*, Kind> kinds[] = {
        { "object", Kind::Object },
        { "jump", Kind::Jump },
        { "objectDisplay", Kind::ObjectDisplay },
        { "assignment", Kind::Assignment },
        { "mask", Kind::Mask },
        { "skipped", Kind::Skipped },
        { "conditional", Kind::Conditional },
    };
    const QString type = object.value(QLatin1String("type")).toString();
    const auto found = std::find_if(
        std::begin(kinds), std::end(kinds), [&](const auto& k) { return type == QLatin1String(k.first); });
    if (found == std::end(kinds))
        return fail(QStringLiteral("unknown action type: %1").arg(type));
    out->kind = found->second;
    out->text = bytes(object, "text");
    out->objectType = byte(object, "objectType", 1);
    out->id = bytes(object, "id", "      ");
    out->secondId = bytes(object, "secondId", "      ");
    out->mimeType = bytes(object, "mime", "image/png");
    out->sourceEntry = bytes(object, "source");
    // Whether this is set decides the form of a jump: writeAction writes the target text when
    // there is one and the target entry id otherwise.
    out->targetText = optionalBytes(object, "targetText");
    out->targetEntryId = bytes(object, "target", "      ");
    out->anchorId = optionalBytes(object, "anchor");
    out->jumpType = byte(object, "jumpType");
    out->displayFlags = byte(object, "flags");
    out->variable = bytes(object, "variable");
    out->scope = byte(object, "scope");
    out->value = bytes(object, "value", "0");
    out->idType = byte(object, "idType", 2);
    out->toggle = byte(object, "toggle", 1);
    out->skippedTag = static_cast<std::uint16_t>(number(object, "tag", 0x0290));
    if (!colour(object, "firstColour", &out->firstColour)
        || !colour(object, "secondColour", &out->secondColour) || !colour(object, "colour", &out->maskColour))
        return false;
    // The block is nested in the action itself, which closes the recursion from action through
    // conditional and actionList back to action. One block is stored, and writeActionList takes
    // the first.
    if (out->kind == Kind::Conditional) {
        DocConditionalPlan block;
        if (!conditional(object.value(QLatin1String("block")).toObject(), &block))
            return false;
        out->conditional.push_back(block);
    }
    return true;
}

// Missing items give an empty list, which is valid and is written with a count of 0.
bool ManifestReader::actionList(const QJsonObject& object, DocActionListPlan* out)
{
    out->mode = byte(object, "mode");
    out->value = byte(object, "value");
    for (const QJsonValue& item : object.value(QLatin1String("items")).toArray()) {
        DocActionPlan plan;
        if (!action(item.toObject(), &plan))
            return false;
        out->items.push_back(plan);
    }
    return true;
}

// The condition and the first list are always read, with defaults when their keys are missing.
// Branches keep the order of the array, which is the order they are written in.
bool ManifestReader::conditional(const QJsonObject& object, DocConditionalPlan* out)
{
    if (!condition(object.value(QLatin1String("condition")).toObject(), &out->condition)
        || !actionList(object.value(QLatin1String("then")).toObject(), &out->thenList))
        return false;
    for (const QJsonValue& value : object.value(QLatin1String("branches")).toArray()) {
        const QJsonObject branch = value.toObject();
        std::pair<DocConditionPlan, DocActionListPlan> plan;
        if (!condition(branch.value(QLatin1String("condition")).toObject(), &plan.first)
            || !actionList(branch.value(QLatin1String("then")).toObject(), &plan.second))
            return false;
        out->branches.push_back(plan);
    }
    // The key's presence matters, not its content: an empty object sets an empty list, which the
    // writer announces with flag 1, while no key gives flag 0.
    if (object.contains(QLatin1String("otherwise"))) {
        DocActionListPlan list;
        if (!actionList(object.value(QLatin1String("otherwise")).toObject(), &list))
            return false;
        out->otherwise = list;
    }
    return true;
}

// Edits the text in place, so offsets into it must be taken or counted after this call.
bool ManifestReader::textDefaults(const QJsonObject& object, QByteArray* text)
{
    DocTextDefaultsPlan plan;
    plan.baseline = optionalBytes(object, "baseline");
    plan.valign = optionalBytes(object, "valign");
    plan.fontName = optionalBytes(object, "font");
    if (object.contains(QLatin1String("kinsoku"))) {
        const QJsonObject kinsoku = object.value(QLatin1String("kinsoku")).toObject();
        DocKinsokuPlan k;
        // The plan's own method stays in force when the key is missing; the other fields stay
        // unset instead.
        k.method = bytes(kinsoku, "method", k.method);
        k.hanging = optionalBytes(kinsoku, "hanging");
        k.lineStartProhibited = optionalBytes(kinsoku, "top");
        k.lineEndProhibited = optionalBytes(kinsoku, "end");
        k.hangingChars = optionalBytes(kinsoku, "hangingChars");
        plan.kinsoku = k;
    }
    // The error goes into a local string first so that the message can name the manifest key it
    // belongs to.
    QString error;
    if (!insertTextDefaults(text, plan, &error))
        return fail(QStringLiteral("\"textDefaults\": %1").arg(error));
    return true;
}

// The order of steps matters: the text is loaded, then the defaults are inserted, and after that
// anchors are looked up in it. Looking them up earlier would give offsets into a text that is no
// longer the one written.
bool ManifestReader::entry(const QJsonObject& object, DocEntryPlan* out)
{
    out->id = bytes(object, "id");
    out->textEntry = bytes(object, "textEntry");
    if (!fileOrText(object, "text", "file", &out->text))
        return false;
    if (object.contains(QLatin1String("textDefaults"))
        && !textDefaults(object.value(QLatin1String("textDefaults")).toObject(), &out->text))
        return false;
    const QString form = object.value(QLatin1String("form")).toString(QStringLiteral("inPlace"));
    if (form == QLatin1String("inPlace"))
        out->form = DocEntryPlan::SegmentForm::InPlace;
    else if (form == QLatin1String("byReference"))
        out->form = DocEntryPlan::SegmentForm::ByReference;
    else
        return fail(QStringLiteral("unknown segment form: %1").arg(form));
    // These offsets are taken as given, without a check against the text. With no segments here
    // the list stays empty and the writer cuts the text itself.
    for (const QJsonValue& value : object.value(QLatin1String("segments")).toArray()) {
        const QJsonObject segment = value.toObject();
        out->segments.push_back(DocSegmentPlan { static_cast<std::uint32_t>(number(segment, "start")),
            static_cast<std::uint32_t>(number(segment, "last")), bytes(segment, "prefix"),
            bytes(segment, "suffix"), byte(segment, "flag") });
    }
    for (const QJsonValue& value : object.value(QLatin1String("anchors")).toArray()) {
        const QJsonObject anchor = value.toObject();
        if (anchor.contains(QLatin1String("at"))) {
            // The anchor starts at the first occurrence of this text (also inside a ruby's base).
            const QByteArray at = bytes(anchor, "at");
            // An empty search text would be found at offset 0, so it is treated as missing and
            // reported.
            const qsizetype start = at.isEmpty() ? -1 : out->text.indexOf(at);
            if (start < 0)
                return fail(QStringLiteral("anchor %1: \"%2\" is not in the text")
                                .arg(QString::fromUtf8(bytes(anchor, "id")), QString::fromUtf8(at)));
            // Offsets count bytes of the UTF-8 text and the anchor covers one byte: "cd" in
            // "abcde" gives start 2 and end 3.
            out->anchors.push_back(DocAnchorPlan { bytes(anchor, "id"), static_cast<std::uint32_t>(start),
                static_cast<std::uint32_t>(start + 1) });
            continue;
        }
        out->anchors.push_back(
            DocAnchorPlan { bytes(anchor, "id"), static_cast<std::uint32_t>(number(anchor, "start")),
                static_cast<std::uint32_t>(number(anchor, "end")) });
    }
    out->type = byte(object, "type");
    out->colourRecord = object.value(QLatin1String("colourRecord")).toBool();
    if (!variables(object.value(QLatin1String("variables")).toArray(), &out->variables))
        return false;
    if (object.contains(QLatin1String("actions"))) {
        DocActionListPlan list;
        if (!actionList(object.value(QLatin1String("actions")).toObject(), &list))
            return false;
        out->ownActions = list;
    }
    for (const QJsonValue& value : object.value(QLatin1String("objects")).toArray()) {
        const QJsonObject item = value.toObject();
        DocObjectPlan plan;
        plan.kind = byte(item, "kind");
        if (!conditional(item.value(QLatin1String("block")).toObject(), &plan.block))
            return false;
        out->objects.push_back(plan);
    }
    return true;
}

// Cannot fail, as each key has a fallback: numbers fall back to 0, except for the second line
// break code with 1, and strings to empty.
void ManifestReader::display(const QJsonObject& object, DocDisplayPlan* out)
{
    out->writingDirection = byte(object, "writingDirection");
    out->holding = byte(object, "holding");
    out->charSpacing = bytes(object, "charSpacing");
    out->lineSpacing = bytes(object, "lineSpacing");
    out->margin = bytes(object, "margin");
    out->fontNames = bytes(object, "fontNames");
    out->fontSize = bytes(object, "fontSize");
    out->bold = byte(object, "bold");
    out->lineBreakCode1 = byte(object, "lineBreakCode1");
    out->lineBreakCode2 = byte(object, "lineBreakCode2", 1);
    out->lineStartForbidden = bytes(object, "lineStartForbidden");
    out->lineEndForbidden = bytes(object, "lineEndForbidden");
    out->thirdLineBreakSet = bytes(object, "thirdLineBreakSet");
}

bool ManifestReader::read(const QJsonObject& document, MainDocumentPlan* plan)
{
    *plan = MainDocumentPlan {};
    // A generated book gives the first entries and contents items; the manifest's own follow.
    if (document.contains(QLatin1String("generated"))) {
        const QJsonObject generated = document.value(QLatin1String("generated")).toObject();
        if (!makeGenerated_) {
            return fail(QStringLiteral("unknown generated book: %1")
                            .arg(generated.value(QLatin1String("kind")).toString()));
        }
        QString error;
        if (!makeGenerated_(generated, plan, &error))
            return fail(error);
    }
    // The fallback for each entry name is the value already in the plan, so a name from the
    // generated book, or else the plan's default, stays unless the manifest gives its own.
    plan->mainEntry = bytes(document, "main", plan->mainEntry);
    plan->contentEntry = bytes(document, "content", plan->contentEntry);
    plan->bookInfoEntry = bytes(document, "bookInfoEntry", plan->bookInfoEntry);
    plan->pagesEntry = bytes(document, "pages", plan->pagesEntry);
    plan->segmentsEntry = bytes(document, "segments", plan->segmentsEntry);
    plan->refsEntry = bytes(document, "refs", plan->refsEntry);
    plan->digestKind = byte(document, "digest");
    if (!fileOrText(document, "bookInfo", "bookInfoFile", &plan->bookInfoText)
        || !variables(document.value(QLatin1String("globals")).toArray(), &plan->globals))
        return false;
    // Appended after the entries of a generated book. Their order is the order of the pages and of
    // the volume's entry list.
    for (const QJsonValue& value : document.value(QLatin1String("entries")).toArray()) {
        DocEntryPlan plan1;
        if (!entry(value.toObject(), &plan1))
            return false;
        plan->entries.push_back(plan1);
    }
    for (const QJsonValue& value : document.value(QLatin1String("toc")).toArray()) {
        const QJsonObject item = value.toObject();
        plan->toc.push_back(
            DocTocPlan { bytes(item, "title"), bytes(item, "entry"), optionalBytes(item, "anchor") });
    }
    if (document.contains(QLatin1String("display"))) {
        DocDisplayPlan displayPlan;
        display(document.value(QLatin1String("display")).toObject(), &displayPlan);
        plan->display = displayPlan;
    }
    const QJsonObject damage = document.value(QLatin1String("damage")).toObject();
    // Values that are not strings become empty, which means a switch without a value. A count or
    // an entry id must therefore be given as a string: "5" sets the count, the number 5 does not.
    // Even false turns a switch on, because the key alone counts. The names are checked later, by
    // DocWriter::write.
    for (auto it = damage.begin(); it != damage.end(); ++it)
        plan->damage[it.key().toUtf8()] = it.value().toString().toUtf8();
    return true;
}

} // namespace

// The error pointer may be null; it is written only on failure. The plan is reset at the start of
// the reading, so nothing the caller put there before survives.
bool mainDocumentPlanFromJson(const QJsonObject& document, const QString& baseDir, MainDocumentPlan* plan,
    QString* error, const GeneratedDocumentMaker& makeGenerated)
{
    ManifestReader reader(baseDir, makeGenerated);
    if (reader.read(document, plan))
        return true;
    if (error)
        *error = reader.error();
    return false;
}

// Strings that do not parse give the fallback, as do missing keys, arrays and objects. Booleans
// count as 1 and 0, and a fraction is cut off towards zero.
qint64 manifestNumber(const QJsonObject& object, const char* key, qint64 fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString()) {
        bool ok = false;
        // Base 0 lets the prefix choose the base: "0x0210" is 528, "12" is 12, and a leading zero
        // means octal, so "010" is 8.
        const qint64 parsed = value.toString().toLongLong(&ok, 0);
        return ok ? parsed : fallback;
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return value.isDouble() ? static_cast<qint64>(value.toDouble()) : fallback;
}
