// Structured books made by rule for tests and benchmarks: one with an entry far longer than a
// window of the reader (cut into segments automatically), and one with very many short entries.
// Their texts are Japanese prose with ruby and Latin words, the same on every run.
#pragma once

#include "tests/support/container/MainDocumentWriter.h"

#include <cstdint>

// A book of three entries: a short opening, one chapter whose text is at least `entryBytes`
// bytes long, and a short closing; all of type 1 (pages flow across them).
MainDocumentPlan longEntryDocument(std::uint32_t entryBytes = 61440);
// A book of `count` short entries of type 1, each of a few paragraphs, with a contents list of
// every tenth entry.
MainDocumentPlan manyEntriesDocument(int count = 1000);
