// The shared reader of the tools' arguments: see CommandLine.h for the rules.
#include "CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace toolargs {

// Sorts a tool's arguments into options and operands in one pass, and turns a request for help or
// a bad argument into the status the tool ends with. The option table given to the constructor
// decides which names are known and which take a value. read() fills the lists that isSet(),
// values() and value() search afterwards, so these answer for the latest read only.
int showHelp(const Usage& usage)
{
    const std::string text = usage.usage + usage.help;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

int refuse(const Usage& usage, const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "%s: %s\n", usage.tool.c_str(), problem.c_str());
    std::fwrite(usage.usage.data(), 1, usage.usage.size(), stderr);
    if (!usage.help.empty())
        std::fprintf(stderr, "(%s --help tells more)\n", usage.tool.c_str());
    return 2;
}

CommandLine::CommandLine(Usage usage, std::vector<Option> options)
    : usage_(std::move(usage))
    , options_(std::move(options))
{
}

// Matches the whole name, without abbreviations. The pointer goes into options_, so it is good
// only while this object lives.
const Option* CommandLine::find(const std::string& name) const
{
    for (const Option& option : options_)
        if (option.name == name)
            return &option;
    return nullptr;
}

std::optional<int> CommandLine::read(int argc, const char* const* argv)
{
    // Skips the program's name; with argc 0 the start stays at argv, which gives an empty range.
    return read(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

std::optional<int> CommandLine::read(const std::vector<std::string>& arguments)
{
    // Clearing first keeps a second read from adding to the results of an earlier one.
    given_.clear();
    operands_.clear();
    bool isOptionsEnd = false;
    bool isHelpAsked = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "-.ppm" passes only as the last argument and once the tool has accepted it; a bare "-."
        // is too short and is looked up as an option.
        const bool isStreamName = isOutputStreamNameAccepted_ && i + 1 == arguments.size()
            && argument.size() > 2 && argument.compare(0, 2, "-.") == 0;
        if (isOptionsEnd || argument.size() < 2 || argument[0] != '-' || isStreamName) {
            operands_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            isOptionsEnd = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            isHelpAsked = true;
            continue;
        }
        // "--name=value" gives a value in the same argument; a short option has no such form.
        const std::size_t equals = argument.compare(0, 2, "--") == 0 ? argument.find('=') : std::string::npos;
        // "--template=2" gives "--template"; without "=" the length is npos and the whole argument
        // is the name, so "-r=2" is looked up as it stands.
        const std::string name = argument.substr(0, equals);
        const Option* option = find(name);
        if (option == nullptr)
            return toolargs::refuse(usage_, "unknown option " + name);
        if (option->value.empty()) {
            // Even "--grey=" with nothing after it is refused for a flag.
            if (equals != std::string::npos)
                return toolargs::refuse(usage_, name + " takes no value");
            given_.emplace_back(name, std::string());
        } else if (equals != std::string::npos) {
            // Only the first "=" splits, and "--name=" gives an empty value instead of taking the
            // next argument.
            given_.emplace_back(name, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // Moving i on keeps the value from being read as an argument itself, even when it is
            // "--" or "--help".
            given_.emplace_back(name, arguments[++i]);
        } else {
            return toolargs::refuse(usage_, name + " needs " + option->value);
        }
    }
    // A refusal goes before the help, wherever the help was asked for.
    if (isHelpAsked)
        return showHelp(usage_);
    return std::nullopt;
}

bool CommandLine::isSet(const std::string& name) const
{
    for (const auto& [option, value] : given_)
        if (option == name)
            return true;
    return false;
}

std::vector<std::string> CommandLine::values(const std::string& name) const
{
    std::vector<std::string> found;
    for (const auto& [option, value] : given_)
        if (option == name)
            found.push_back(value);
    return found;
}

// The last value given wins. An empty result can mean not given or given empty; isSet() tells them
// apart.
std::string CommandLine::value(const std::string& name) const
{
    const std::vector<std::string> found = values(name);
    return found.empty() ? std::string() : found.back();
}

} // namespace toolargs
