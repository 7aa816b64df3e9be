// The MQ coder's probability estimation table, from ITU-T T.88 Annex E, Table E.1 (the same 47 rows
// as ITU-T T.800 Annex C, Table C.2), copied from shared/data/jbig2/qe-table.txt. Deliberate
// changes: the columns are reordered to Qe, SWITCH, NLPS, NMPS, and the two next-state columns are
// stored as 4 × the row number, so that a state byte indexes the flat array.
#include "reader/codecs/jbig2/MqTables.h"

#define MQ_ROW(qe, nmps, nlps, sw) qe, sw, 4 * (nlps), 4 * (nmps)

const std::uint32_t kMqStates[kMqStateCount * 4] = {
    // Qe, NMPS, NLPS, SWITCH as in the standard's table
    MQ_ROW(0x5601, 1, 1, 1), // 0
    MQ_ROW(0x3401, 2, 6, 0), // 1
    MQ_ROW(0x1801, 3, 9, 0), // 2
    MQ_ROW(0x0AC1, 4, 12, 0), // 3
    MQ_ROW(0x0521, 5, 29, 0), // 4
    MQ_ROW(0x0221, 38, 33, 0), // 5
    MQ_ROW(0x5601, 7, 6, 1), // 6
    MQ_ROW(0x5401, 8, 14, 0), // 7
    MQ_ROW(0x4801, 9, 14, 0), // 8
    MQ_ROW(0x3801, 10, 14, 0), // 9
    MQ_ROW(0x3001, 11, 17, 0), // 10
    MQ_ROW(0x2401, 12, 18, 0), // 11
    MQ_ROW(0x1C01, 13, 20, 0), // 12
    MQ_ROW(0x1601, 29, 21, 0), // 13
    MQ_ROW(0x5601, 15, 14, 1), // 14
    MQ_ROW(0x5401, 16, 14, 0), // 15
    MQ_ROW(0x5101, 17, 15, 0), // 16
    MQ_ROW(0x4801, 18, 16, 0), // 17
    MQ_ROW(0x3801, 19, 17, 0), // 18
    MQ_ROW(0x3401, 20, 18, 0), // 19
    MQ_ROW(0x3001, 21, 19, 0), // 20
    MQ_ROW(0x2801, 22, 19, 0), // 21
    MQ_ROW(0x2401, 23, 20, 0), // 22
    MQ_ROW(0x2201, 24, 21, 0), // 23
    MQ_ROW(0x1C01, 25, 22, 0), // 24
    MQ_ROW(0x1801, 26, 23, 0), // 25
    MQ_ROW(0x1601, 27, 24, 0), // 26
    MQ_ROW(0x1401, 28, 25, 0), // 27
    MQ_ROW(0x1201, 29, 26, 0), // 28
    MQ_ROW(0x1101, 30, 27, 0), // 29
    MQ_ROW(0x0AC1, 31, 28, 0), // 30
    MQ_ROW(0x09C1, 32, 29, 0), // 31
    MQ_ROW(0x08A1, 33, 30, 0), // 32
    MQ_ROW(0x0521, 34, 31, 0), // 33
    MQ_ROW(0x0441, 35, 32, 0), // 34
    MQ_ROW(0x02A1, 36, 33, 0), // 35
    MQ_ROW(0x0221, 37, 34, 0), // 36
    MQ_ROW(0x0141, 38, 35, 0), // 37
    MQ_ROW(0x0111, 39, 36, 0), // 38
    MQ_ROW(0x0085, 40, 37, 0), // 39
    MQ_ROW(0x0049, 41, 38, 0), // 40
    MQ_ROW(0x0025, 42, 39, 0), // 41
    MQ_ROW(0x0015, 43, 40, 0), // 42
    MQ_ROW(0x0009, 44, 41, 0), // 43
    MQ_ROW(0x0005, 45, 42, 0), // 44
    MQ_ROW(0x0001, 45, 43, 0), // 45
    MQ_ROW(0x5601, 46, 46, 0), // 46
};

#undef MQ_ROW
