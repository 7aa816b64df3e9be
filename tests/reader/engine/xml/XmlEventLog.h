// Runs the XML reader over bytes held by an in-memory book and logs its callbacks as text:
//   <name@offset attr=value ...>   a start tag (offset as handed to the callback)
//   </name>                        an end tag
//   'units'@offset+length          a run of character data (UTF-8; U+000D as \r)
// Events are separated by one space. The status of the reader after the parse comes back too.
#pragma once

#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/XmlReader.h"
#include "tools/support/xml/InMemoryBook.h"
#include "tools/support/xml/TreeDump.h"

#include <memory>
#include <string>
#include <vector>

namespace xml_test {

struct ParseOptions {
    const char* prefix = nullptr;
    std::uint32_t rangeStart = 0;
    std::int64_t rangeLength = -1; // -1: to the end of the bytes
    bool keepBlanks = false;
    bool lineBreaks = false;
    int stopAfterRuns = -1; // the characters callback returns 0 on this run (counted from 1)
};

struct EventLog {
    std::vector<std::string> events;
    int runs = 0;
    int stopAfterRuns = -1;

    std::string joined() const
    {
        std::string out;
        for (const std::string& event : events)
            out += (out.empty() ? "" : " ") + event;
        return out;
    }
};

inline EventLog*& currentLog()
{
    static EventLog* log = nullptr;
    return log;
}

inline int logStart(const char* name, int count, const char* attributes, int bytes, std::uint32_t offset)
{
    std::string event = std::string("<") + name + "@" + std::to_string(offset);
    const char* cursor = attributes;
    for (int i = 0; i < count && cursor && cursor < attributes + bytes; ++i) {
        const std::string key = cursor;
        cursor += key.size() + 1;
        const std::string value = cursor;
        cursor += value.size() + 1;
        event += " " + key + "=" + value;
    }
    currentLog()->events.push_back(event + ">");
    return 1;
}

inline void logEnd(const char* name)
{
    currentLog()->events.push_back(std::string("</") + name + ">");
}

inline int logCharacters(const std::uint16_t* units, int count, std::uint32_t offset, std::uint32_t length)
{
    EventLog& log = *currentLog();
    log.events.push_back("'" + dumpUnits(units, static_cast<std::uint32_t>(count)) + "'@"
        + std::to_string(offset) + "+" + std::to_string(length));
    return ++log.runs == log.stopAfterRuns ? 0 : 1;
}

class XmlRun {
public:
    explicit XmlRun(const std::string& bytes, const ParseOptions& options = {})
        : state_(std::make_unique<XmlReaderState>())
    {
        book.setEntry("text", bytes);
        log.stopAfterRuns = options.stopAfterRuns;
        currentLog() = &log;
        xmlSetCallbacks(state_.get(), logStart, logEnd, logCharacters, options.keepBlanks ? 1 : 0);
        state_->lineBreaks = options.lineBreaks;
        const std::uint32_t length = options.rangeLength >= 0
            ? static_cast<std::uint32_t>(options.rangeLength)
            : static_cast<std::uint32_t>(bytes.size()) - options.rangeStart;
        xmlSetUserData(options.rangeStart, length, options.prefix);
    }
    ~XmlRun()
    {
        currentLog() = nullptr;
        engine().xmlReaderState = nullptr;
    }

    std::string parse()
    {
        xmlParse("text");
        return log.joined();
    }

    InMemoryBook book;
    EventLog log;

private:
    std::unique_ptr<XmlReaderState> state_;
};

// "<!--xxx-->" of exactly `bytes` bytes (at least 7): moves what follows to a chosen offset.
inline std::string commentPadding(std::size_t bytes)
{
    return "<!--" + std::string(bytes - 7, 'x') + "-->";
}

} // namespace xml_test
