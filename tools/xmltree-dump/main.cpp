// xmltree-dump FILE...: each file as the text of a container entry, read in a full pass into the
// document tree and printed one node a line ("== FILE" first when several are given). Exit status
// 1 when a file cannot be read or its declared encoding is refused.
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"
#include "tests/support/xml/InMemoryBook.h"
#include "tests/support/xml/TreeDump.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    InMemoryBook book;
    auto state = std::make_unique<XmlReaderState>();
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "xmltree-dump: cannot read %s\n", argv[i]);
            status = 1;
            continue;
        }
        const QByteArray bytes = file.readAll();
        book.setEntry("text", bytes.toStdString());
        xmlSetCallbacks(state.get(), onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
        beginTreeParseFull(0, static_cast<std::uint32_t>(bytes.size()), nullptr);
        xmlParse("text");
        if (argc > 2)
            std::printf("== %s\n", argv[i]);
        if (xmlReaderState->encodingRefused) {
            std::fprintf(
                stderr, "xmltree-dump: %s declares an encoding other than UTF-8 or Shift_JIS\n", argv[i]);
            status = 1;
        }
        const std::string dump = dumpDocumentTree();
        std::fwrite(dump.data(), 1, dump.size(), stdout);
    }
    freeDocumentTree();
    return status;
}
