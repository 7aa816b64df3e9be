// Generated main documents for the loader's tests: a plan is written into a container plan by the
// test-support writer, its entries are served from memory, and the document is loaded.
#pragma once

#include "reader/structured/document/MainDocumentLoader.h"
#include "tests/support/container/MemoryEntrySource.h"
#include "writers/container/MainDocumentWriter.h"

#include <gtest/gtest.h>

#include <memory>

struct LoadedDocument {
    ContainerPlan container;
    MemoryEntrySource source;
    DocumentRoot root;
    int loadStatus = -1;

    BookEntry& entry(int index) { return *root.volume->entries.at(std::size_t(index)); }
    int parse(int index) { return pageParse(root, source, entry(index)); }
};

// Writes and loads the plan; null (with a test failure) when the writer refuses it.
inline std::unique_ptr<LoadedDocument> loadDocument(const MainDocumentPlan& plan)
{
    auto loaded = std::make_unique<LoadedDocument>();
    QString error;
    if (!addMainDocument(plan, &loaded->container, &error)) {
        ADD_FAILURE() << "writer: " << error.toStdString();
        return nullptr;
    }
    loaded->source = MemoryEntrySource(loaded->container, plan.mainEntry.toStdString());
    loaded->loadStatus = documentLoad(loaded->root, loaded->source);
    return loaded;
}

inline DocEntryPlan entryPlan(const char* id, const char* textEntry, const QByteArray& text)
{
    DocEntryPlan entry;
    entry.id = id;
    entry.textEntry = textEntry;
    entry.text = text;
    return entry;
}
