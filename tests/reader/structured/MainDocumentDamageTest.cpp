// Damaged main documents under the sanitizers: every record length of every entry the loader
// reads set to 0, one less, one more and 0xFFFFFFFF; every byte set to 0, 0xFF, one less and one
// more; every truncation. The load and every page parse report 0, 1, 3 or 9 and never read
// outside their buffers.
#include "tests/reader/structured/MainDocumentFixture.h"
#include "tests/support/container/RichMainDocument.h"
#include "tests/support/engine/RecordingFrontEnd.h"

#include <set>

namespace {

class DamageSweep {
public:
    explicit DamageSweep(const MainDocumentPlan& plan)
    {
        auto doc = loadDocument(plan);
        if (!doc)
            return;
        pristine_ = doc->source;
        for (std::size_t i = 0; doc->root.volume && i < doc->root.volume->entries.size(); ++i)
            doc->parse(int(i));
        // The entries the loader reads: those asked for while loading and parsing.
        for (const auto& [name, count] : doc->source.reads) {
            if (count > 0 && pristine_.entries.count(name) != 0)
                read_.push_back(name);
        }
    }

    const std::vector<std::string>& readEntries() const { return read_; }
    const std::vector<std::uint8_t>& bytes(const std::string& name) const
    {
        return pristine_.entries.at(name);
    }

    // Loads the document with one entry replaced, parses every entry twice (the second time
    // after releasing it) and evaluates every condition it built; the statuses in order.
    std::vector<int> run(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        RecordingFrontEnd quiet; // the mask messages
        MemoryEntrySource source = pristine_;
        source.entries[name] = bytes;
        DocumentRoot root;
        std::vector<int> statuses { documentLoad(root, source) };
        if (!root.volume)
            return statuses;
        for (auto& entry : root.volume->entries) {
            statuses.push_back(ensureParsed(root, source, *entry));
            entry->releasePage();
            statuses.push_back(pageParse(root, source, *entry));
            for (const NodePtr& node : entry->actions)
                evaluateAll(node.get());
            for (const PageObject& object : entry->objects) {
                for (const NodePtr& node : object.actions)
                    evaluateAll(node.get());
            }
        }
        return statuses;
    }

private:
    static void evaluateAll(const CompiledNode* node)
    {
        if (node == nullptr || node->kind != NodeKind::ConditionalBlock)
            return;
        for (auto* block = static_cast<const ConditionalBlockNode*>(node); block; block = block->next.get()) {
            int result = 0;
            if (block->condition)
                block->condition->evaluate(&result);
            for (const NodePtr& child : block->thenList)
                evaluateAll(child.get());
        }
    }

    MemoryEntrySource pristine_;
    std::vector<std::string> read_;
};

bool allKnown(const std::vector<int>& statuses)
{
    for (int status : statuses) {
        if (status != kDocOk && status != kDocNothing && status != kDocNoMemory && status != kDocParseError)
            return false;
    }
    return true;
}

bool anyFailed(const std::vector<int>& statuses)
{
    for (int status : statuses) {
        if (status != kDocOk)
            return true;
    }
    return false;
}

std::uint32_t be32At(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16)
        | (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

void setBe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// Where record headers lie: a known tag whose length fits the entry. Colour records (tag 0) are
// only taken with the lengths a colour record has, the main entry's records only there.
std::vector<std::size_t> recordHeaders(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    static const std::set<std::uint16_t> mainTags { 0x0100, 0x0110, 0x0120 };
    static const std::set<std::uint16_t> tags { 0x0004, 0x0030, 0x0040, 0x0050, 0x0124, 0x0130, 0x0131,
        0x0181, 0x0182, 0x0183, 0x0184, 0x0201, 0x0202, 0x0206, 0x0207, 0x0209, 0x0211, 0x0213, 0x0214,
        0x0240, 0x0292, 0x0295, 0x0299, 0x029A, 0x029B, 0x029E, 0x0304, 0x0310, 0x0311, 0x0312, 0x0313,
        0x0314 };
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at + 6 <= bytes.size(); ++at) {
        const std::uint16_t tag = std::uint16_t((bytes[at] << 8) | bytes[at + 1]);
        const std::uint32_t length = be32At(bytes, at + 2);
        if (length > bytes.size() - at - 6)
            continue;
        const bool main = name == "main.bvf";
        if ((main ? mainTags : tags).count(tag) != 0 || (!main && tag == 0 && (length == 4 || length == 6)))
            found.push_back(at);
    }
    return found;
}

std::vector<MainDocumentPlan> sweptPlans()
{
    MainDocumentPlan extended = richMainDocument();
    extended.damage["nonZeroEndByte"] = "";
    return { richMainDocument(), extended };
}

TEST(MainDocumentDamage, TheSweptDocumentsAreIntact)
{
    for (const MainDocumentPlan& plan : sweptPlans()) {
        DamageSweep sweep(plan);
        EXPECT_EQ(sweep.readEntries(),
            (std::vector<std::string> {
                "content.dat", "main.bvf", "pages.dat", "refs.dat", "segments.dat" }));
        for (const std::string& name : sweep.readEntries()) {
            const std::vector<int> statuses = sweep.run(name, sweep.bytes(name));
            EXPECT_FALSE(anyFailed(statuses)) << name;
            EXPECT_EQ(statuses.size(), 7u);
        }
    }
}

TEST(MainDocumentDamage, RecordLengthsSetTo0PlusMinus1AndAllOnes)
{
    for (const MainDocumentPlan& plan : sweptPlans()) {
        DamageSweep sweep(plan);
        int records = 0;
        for (const std::string& name : sweep.readEntries()) {
            const std::vector<std::uint8_t>& pristine = sweep.bytes(name);
            for (std::size_t at : recordHeaders(name, pristine)) {
                const std::uint32_t length = be32At(pristine, at + 2);
                ++records;
                for (std::uint32_t value : { 0u, length - 1, length + 1, 0xFFFFFFFFu }) {
                    if (value == length)
                        continue;
                    SCOPED_TRACE(testing::Message() << name << " record at " << at << " length " << value);
                    std::vector<std::uint8_t> bytes = pristine;
                    setBe32(bytes, at + 2, value);
                    const std::vector<int> statuses = sweep.run(name, bytes);
                    EXPECT_TRUE(allKnown(statuses));
                    // A record reaching past everything that holds it is refused, except the
                    // content entry's wrapper, whose length is never read.
                    const bool wrapper = name == "content.dat" && at == 0;
                    if (value == 0xFFFFFFFFu && !wrapper) {
                        EXPECT_TRUE(anyFailed(statuses));
                    }
                }
            }
        }
        EXPECT_GT(records, 90);
    }
}

TEST(MainDocumentDamage, EveryByteSetTo0AllOnesAndNeighbours)
{
    DamageSweep sweep(richMainDocument());
    for (const std::string& name : sweep.readEntries()) {
        const std::vector<std::uint8_t>& pristine = sweep.bytes(name);
        for (std::size_t at = 0; at < pristine.size(); ++at) {
            for (int value : { 0, 0xFF, pristine[at] - 1, pristine[at] + 1 }) {
                std::vector<std::uint8_t> bytes = pristine;
                bytes[at] = std::uint8_t(value);
                const std::vector<int> statuses = sweep.run(name, bytes);
                EXPECT_TRUE(allKnown(statuses)) << name << " byte " << at << " = " << value;
            }
        }
    }
}

// Every record the loader reads is reached, so cutting any entry short fails somewhere.
TEST(MainDocumentDamage, EveryTruncationFails)
{
    for (const MainDocumentPlan& plan : sweptPlans()) {
        DamageSweep sweep(plan);
        for (const std::string& name : sweep.readEntries()) {
            const std::vector<std::uint8_t>& pristine = sweep.bytes(name);
            for (std::size_t size = 0; size < pristine.size(); ++size) {
                SCOPED_TRACE(testing::Message() << name << " cut to " << size);
                const std::vector<int> statuses = sweep.run(
                    name, std::vector<std::uint8_t>(pristine.begin(), pristine.begin() + long(size)));
                EXPECT_TRUE(allKnown(statuses));
                EXPECT_TRUE(anyFailed(statuses));
            }
        }
    }
}

} // namespace
