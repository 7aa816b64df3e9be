// Container entries held in memory for the main-document loader: tests and fuzzing hand it named
// byte strings (or a container plan) instead of an open book. It counts the reads of each entry
// and can make chosen entries unreadable.
#pragma once

#include "reader/structured/document/MainDocumentLoader.h"
#include "writers/container/ContainerWriter.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class MemoryEntrySource final : public EntrySource {
public:
    MemoryEntrySource() = default;
    // Every entry of the plan; `mainName` names the main document entry (empty: none).
    MemoryEntrySource(const ContainerPlan& plan, const std::string& mainName)
        : mainName(mainName)
    {
        for (const ContainerEntryPlan& entry : plan.entries)
            entries[entry.name.toStdString()]
                = std::vector<std::uint8_t>(entry.data.begin(), entry.data.end());
    }

    int readEntry(const std::string& name, std::vector<std::uint8_t>& bytes) override
    {
        ++reads[name];
        const auto it = entries.find(name);
        if (it == entries.end() || unreadable.count(name) != 0) {
            bytes.clear();
            return kDocParseError;
        }
        bytes = it->second;
        return kDocOk;
    }

    bool mainEntryName(std::string& name) override
    {
        if (mainName.empty())
            return false;
        name = mainName;
        return true;
    }

    std::map<std::string, std::vector<std::uint8_t>> entries;
    std::string mainName;
    std::set<std::string> unreadable;
    std::map<std::string, int> reads; // reads asked for, by name
};
