// The constant tables of the signal generators, written as C++ source from their formulas.
#pragma once

#include <ostream>

void writeGeneratorTables(std::ostream& out);
