// The decoder's probability table against the text copy of the standard's table in
// tests/data/jbig2/qe-table.txt, and the byte-input increments at their edges.
#include "reader/codecs/jbig2/MqTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads the text table row by row and compares its four values with the matching four-word group
// of the flat array kMqStates.
TEST(MqTables, ProbabilityTableMatchesTheTextTable)
{
    const char* source = std::getenv("LUMEN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/tests/data/jbig2/qe-table.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        // Blank and '#' lines are skipped before the row count goes up, so they don't disturb the
        // index check below.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int index = -1, nmps = -1, nlps = -1, switchMps = -1;
        std::string qe;
        // The probability is read as text because it is hexadecimal and is converted by stoul with
        // base 16.
        fields >> index >> qe >> nmps >> nlps >> switchMps;
        ASSERT_TRUE(fields) << line;
        // Rows must run 0, 1, 2 and so on, so a missing or repeated row stops the test here.
        ASSERT_EQ(index, rows) << line;
        SCOPED_TRACE(line);
        EXPECT_EQ(kMqStates[4 * index + kMqQe], std::stoul(qe, nullptr, 16));
        EXPECT_EQ(kMqStates[4 * index + kMqSwitch], static_cast<std::uint32_t>(switchMps));
        // Next states are stored as array offsets, not row numbers: a next row of 5 is held as 20,
        // where that row's four words start.
        EXPECT_EQ(kMqStates[4 * index + kMqNlps], static_cast<std::uint32_t>(4 * nlps));
        EXPECT_EQ(kMqStates[4 * index + kMqNmps], static_cast<std::uint32_t>(4 * nmps));
        ++rows;
    }
    // Without this count, a text table cut short would still pass.
    EXPECT_EQ(rows, kMqStateCount);
}

TEST(MqTables, ByteInputIncrementsWrapIn32Bits)
{
    // These entries fit 0xFF00 - (byte << 8), and the three after 0xFF fit 0xFE00 - (byte << 9).
    // For 0x8F the shifted byte is 0x11E00, larger than 0xFE00, so the difference of -0x2000 is
    // held as 0xFFFFE000.
    EXPECT_EQ(kMqByteInPlain[0x00], 0xFF00u);
    EXPECT_EQ(kMqByteInPlain[0xFF], 0u);
    EXPECT_EQ(kMqByteInAfterFF[0x00], 0xFE00u);
    EXPECT_EQ(kMqByteInAfterFF[0x7F], 0u);
    EXPECT_EQ(kMqByteInAfterFF[0x8F], 0xFFFFE000u);
}

} // namespace
