// The encoder's probability table, transcribed by hand, equals the shared data file row by row.
#include "writers/ccf/QeTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(QeTable, EqualsTheDataFile)
{
    std::ifstream file(LUMEN_QE_TABLE);
    ASSERT_TRUE(file) << LUMEN_QE_TABLE;
    std::string line;
    int rows = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int index = -1;
        std::string qe;
        int nextMps = -1;
        int nextLps = -1;
        int switchMps = -1;
        ASSERT_TRUE(fields >> index >> qe >> nextMps >> nextLps >> switchMps) << line;
        // Indexes must count up from 0, so a missing, repeated or reordered row stops the test
        // here.
        ASSERT_EQ(index, rows) << line;
        // Guards the table lookup below against a data file with too many rows.
        ASSERT_LT(index, ccfgen::kQeStateCount);
        const ccfgen::QeRow& row = ccfgen::kQeTable[index];
        // The value is parsed as hexadecimal, with or without a 0x prefix.
        EXPECT_EQ(row.qe, std::stoul(qe, nullptr, 16)) << line;
        EXPECT_EQ(row.nextMps, nextMps) << line;
        EXPECT_EQ(row.nextLps, nextLps) << line;
        EXPECT_EQ(row.switchMps, switchMps == 1) << line;
        ++rows;
    }
    // Catches a data file that ends early, whose rows would otherwise all have matched.
    EXPECT_EQ(rows, ccfgen::kQeStateCount);
}

} // namespace
