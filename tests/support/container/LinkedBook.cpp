// The linked sample book.
#include "tests/support/container/LinkedBook.h"

namespace linked_book {
namespace {

// Ties a link test to the char_id span named by `charId`. Points are given in small whole units
// and stored times 4096, so 49 becomes 200704; without points the polygon stays empty.
DocTestPlan linkArea(const char* charId, std::vector<std::pair<int, int>> points = {})
{
    DocTestPlan test;
    test.kind = DocTestPlan::Kind::Link;
    test.linkType = 2;
    test.anchorId = "      ";
    test.secondId = charId;
    for (const auto& [x, y] : points)
        test.points.emplace_back(x * 4096, y * 4096);
    return test;
}

// Joins a place to what it does: the area becomes the condition's test and the actions its then
// list, in the order given.
DocObjectPlan objectOf(const DocTestPlan& area, std::vector<DocActionPlan> actions)
{
    DocObjectPlan object;
    object.block.condition.context = 2;
    object.block.condition.test = area;
    object.block.thenList.mode = 3;
    object.block.thenList.items = std::move(actions);
    return object;
}

DocActionPlan jumpTo(const QByteArray& entry)
{
    DocActionPlan action;
    action.kind = DocActionPlan::Kind::Jump;
    action.text = "jump";
    action.targetEntryId = entry;
    return action;
}

// `charId` names the span to cover and `variable` the value that belongs to this mask. Two masks
// can therefore share a span and still keep separate state.
DocActionPlan maskOn(const char* variable, const char* charId)
{
    DocActionPlan action;
    action.kind = DocActionPlan::Kind::Mask;
    action.text = "mask";
    action.id = "M00001";
    action.secondId = charId;
    action.variable = variable;
    action.toggle = 1;
    return action;
}

// The ids come from the same constants `linkedDocument` uses for its link areas and masks, so text
// and actions cannot drift apart. The leading QByteArray is needed because two plain character
// arrays cannot be joined with `+`.
QByteArray firstEntryBody()
{
    return QByteArray("<p><char_id char_id=\"") + kNext + "\">次の頁へ</char_id>進む。</p>"
        + "<p>案内は<char_id char_id=\"" + kWeb + "\">こちら</char_id>です。</p>"
        + "<p>答えは<char_id char_id=\"" + kMask + "\">東京</char_id>です。</p>"
        + "<p>秘密は<char_id char_id=\"" + kHidden + "\">海辺</char_id>にある。</p>"
        + "<p><char_id char_id=\"" + kPicture
        + "\"><object type=\"image/png\" src=\"pic.png\"/></char_id></p>" + "<p><char_id char_id=\"" + kEvent
        + "\">音を鳴らす</char_id></p>" + "<telop>短い字幕</telop>"
        + "<telop>この字幕は行に収まらないほど長いので、帯になって流れていきます。まだまだ続きます。</telop>";
}

QByteArray telopEntryBody()
{
    QByteArray body = "<p>字幕の頁。<char_id char_id=\"" + QByteArray(kNext) + "\">次へ</char_id></p>";
    // Numbering the telops from 1 makes each text different, so their order can be told on the
    // page.
    for (int i = 0; i < kLongTelops; ++i)
        body += "<telop>" + QByteArray::number(i + 1)
            + "番目の字幕は行に収まらないほど長いので、帯になって流れていきます。まだまだ続きます。</telop>";
    return body;
}

} // namespace

// Gives PG0003 for 3. Entries and jump targets both use it, which is what makes a jump find its
// entry.
QByteArray entryId(int n)
{
    return QByteArray("PG") + QByteArray::number(n).rightJustified(4, '0');
}

MainDocumentPlan linkedDocument()
{
    MainDocumentPlan doc;
    for (int n = 0; n < kEntries; ++n) {
        DocEntryPlan entry;
        entry.id = entryId(n);
        entry.textEntry = "text/" + QByteArray::number(n).rightJustified(4, '0') + ".xml";
        // The last entry's text carries the `kNext` span too, but gets no object for it below.
        QByteArray body = n == 0 ? firstEntryBody()
            : n == kTelopEntry   ? telopEntryBody()
                               : QByteArray("<p>") + QByteArray::number(n) + "ページ目。<char_id char_id=\""
                + kNext + "\">次へ</char_id></p>";
        entry.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>" + body
            + "</text_body></text_data>";
        // With 11 entries, entry 9 jumps to PG0010 and entry 10 gets no jump, as there is no
        // PG0011.
        if (n + 1 < kEntries)
            entry.objects.push_back(objectOf(linkArea(kNext), { jumpTo(entryId(n + 1)) }));
        if (n == 0) {
            DocActionPlan web;
            web.kind = DocActionPlan::Kind::Jump;
            web.text = "web";
            // A web link is also a jump, but its target is set as text instead of an entry id.
            web.targetText = QByteArray(kWebAddress);
            entry.objects.push_back(objectOf(linkArea(kWeb), { web }));
            // These names must match the ones passed to `maskOn` below.
            entry.variables = { { "ans1", 1, 2 }, { "ans2", 1, 2 }, { "secret", 1, 2 } };
            // A mask of the entry's own: no object carries its value, so no tap lifts it.
            DocActionListPlan own;
            own.items = { maskOn("secret", kHidden) };
            entry.ownActions = own;
            entry.objects.push_back(
                objectOf(linkArea(kMask), { maskOn("ans1", kMask), maskOn("ans2", kMask) }));
            // Two objects test the same picture span and differ only in polygon: x 0 to 49 here,
            // 50 to 99 in the next. The corners are listed in order around the rectangle; another
            // order would make its edges cross.
            entry.objects.push_back(
                objectOf(linkArea(kPicture, { { 0, 0 }, { 49, 0 }, { 49, 99 }, { 0, 99 } }),
                    { jumpTo(entryId(kLeftEntry)) }));
            entry.objects.push_back(
                objectOf(linkArea(kPicture, { { 50, 0 }, { 99, 0 }, { 99, 99 }, { 50, 99 } }),
                    { jumpTo(entryId(kRightEntry)) }));
            DocActionPlan event;
            event.kind = DocActionPlan::Kind::Object;
            event.text = "event";
            event.objectType = 0;
            event.id = "A00001";
            entry.objects.push_back(objectOf(linkArea(kEvent), { event }));
        }
        doc.entries.push_back(entry);
    }
    return doc;
}

} // namespace linked_book
