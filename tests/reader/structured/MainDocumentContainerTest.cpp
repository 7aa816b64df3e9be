// The loader reading a real container: entry sizes from the container, entry bytes through the
// guarded reads of the structured-book engine's document source.
#include "tests/reader/structured/ContainerFixture.h"
#include "tests/reader/structured/DocumentDump.h"
#include "tests/reader/structured/MainDocumentFixture.h"
#include "tests/support/container/RichMainDocument.h"

#include "reader/structured/DocumentSourceImpl.h"

namespace {

// Whole-entry reads of the open container through the structured-book engine's document source.
class ContainerReads {
public:
    // The engine holds a bare pointer to the member source_, so the destructor unregisters it
    // before that member dies. Copying is deleted because a copy's destructor would end the
    // registration while the first object still needs it.
    ContainerReads() { setDocumentSource(&source_); }
    ~ContainerReads() { setDocumentSource(nullptr); }
    ContainerReads(const ContainerReads&) = delete;
    ContainerReads& operator=(const ContainerReads&) = delete;

private:
    DocumentSourceImpl source_;
};

class MainDocumentContainer : public ContainerFixture { };

TEST_F(MainDocumentContainer, LoadsAndParsesLikeTheEntriesInMemory)
{
    // Registered before the load below and kept until the end of the test, so the entry reads in
    // between find a source.
    ContainerReads reads;
    auto inMemory = loadDocument(richMainDocument());
    ASSERT_TRUE(inMemory);
    ContainerPlan plan = inMemory->container;
    const int handle = bvfOpen(write(plan).c_str());
    ASSERT_GE(handle, 0);
    ContainerEntrySource source(handle);
    std::string mainName;
    ASSERT_TRUE(source.mainEntryName(mainName));
    EXPECT_EQ(mainName, "main.bvf");
    DocumentRoot root;
    root.handle = handle;
    ASSERT_EQ(documentLoad(root, source), kDocOk);
    EXPECT_EQ(root.handle, handle);
    EXPECT_EQ(describeDocument(root), describeDocument(inMemory->root));
    for (std::size_t i = 0; i < root.volume->entries.size(); ++i) {
        SCOPED_TRACE(i);
        BookEntry& entry = *root.volume->entries[i];
        // The container side goes through ensureParsed and the memory side straight through
        // pageParse; on entries not parsed before, both must build the same model.
        EXPECT_EQ(ensureParsed(root, source, entry), kDocOk);
        EXPECT_EQ(inMemory->parse(int(i)), kDocOk);
        EXPECT_EQ(describeEntry(entry), describeEntry(inMemory->entry(int(i))));
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(source.readEntry("text/p3.xml", bytes), kDocOk);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<p>終わり</p>");
    EXPECT_EQ(source.readEntry("no such entry", bytes), kDocParseError);
    // The length 13 keeps the NUL and the x after the 11 bytes of the real name. A lookup that
    // stopped at the NUL would find text/p3.xml, so the refusal shows that the whole name counts.
    EXPECT_EQ(source.readEntry(std::string("text/p3.xml\0x", 13), bytes), kDocParseError);
    EXPECT_EQ(bvfClose(handle), kBvfOk);

    // A closed handle reads nothing.
    DocumentRoot closed;
    EXPECT_EQ(documentLoad(closed, source), kDocParseError);
    EXPECT_EQ(closed.volume, nullptr);
}

} // namespace
