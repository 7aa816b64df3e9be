// The attribute file as outside data: any bytes must read into records whose fields the file can
// keep (rate 0..5, comment without TAB or line break, a path without TAB or LF), and what the
// writer makes of them must read back to the same snapshot and the same bytes.
#include "player/core/TuneAttrStore.h"
#include "player/library/TuneAttributes.h"

#include "support/FuzzCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

namespace {

void readInto(const QByteArray& bytes, TuneAttrStore& store)
{
    QBuffer buffer;
    buffer.setData(bytes);
    CHECK(buffer.open(QIODevice::ReadOnly));
    readAttributeRecords(buffer, store);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The writers warn about each record they leave out; the fuzzer needs no such lines.
    static const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    (void)previous;
    TuneAttrStore store;
    readInto(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), store);
    for (const auto& [path, info] : store.records()) {
        CHECK(!path.isEmpty());
        CHECK(!path.contains(QLatin1Char('\t')) && !path.contains(QLatin1Char('\n')));
        CHECK(info.rate <= TuneAttrStore::MaxRate);
        CHECK(!info.comment.contains(QLatin1Char('\t')) && !info.comment.contains(QLatin1Char('\n'))
            && !info.comment.contains(QLatin1Char('\r')));
        CHECK(!dateText(info).isEmpty() || info.lastPlayDate == 0);
    }

    const QByteArray written = attributeFileText(store);
    TuneAttrStore again;
    readInto(written, again);
    CHECK(again.snapshot() == store.snapshot());
    CHECK(again.records().size() <= store.records().size());
    CHECK(attributeFileText(again) == written);
    return 0;
}
