// Structured books made by rule for tests and benchmarks: one with an entry far longer than a
// window of the reader (cut into segments automatically), and one with very many short entries.
// Their texts are Japanese prose with ruby and Latin words, the same on every run.
#pragma once

#include "writers/container/MainDocumentWriter.h"

#include <cstdint>

// A book of three entries: a short opening, one chapter whose text is at least `entryBytes`
// bytes long, and a short closing; all of type 1 (pages flow across them).
MainDocumentPlan longEntryDocument(std::uint32_t entryBytes = 61440);
// A book of `count` short entries of type 1, each of a few paragraphs, with a contents list of
// every tenth entry.
MainDocumentPlan manyEntriesDocument(int count = 1000);
// The book a manifest's "generated" object names, the maker tlfwrite hands the manifest reader:
// { "kind": "longEntry", "bytes": 61440 } (1 to 16777216), { "kind": "manyEntries", "count": 1000 }
// (1 to 100000) or { "kind": "linked" } (linked_book::linkedDocument()); false with *error set for
// another kind or a size out of range.
bool generatedDocumentFromJson(const QJsonObject& generated, MainDocumentPlan* plan, QString* error);
