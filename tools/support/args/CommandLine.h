// How every tool reads its command line. Options may stand anywhere among the operands. "-h" and
// "--help" print the tool's help on standard output, and the tool ends with status 0. An option
// the tool does not know, or one whose value is missing, is named on standard error with the
// tool's usage, and the tool ends with status 2 before it touches a file (such a refusal goes
// before the help). An argument that starts with "-" is an option, never the name of a file:
// only "-" alone (standard input or output, where a tool reads or writes them) and every argument
// after "--" are operands. An option's value is the argument after it, whatever that starts with
// ("--at -1,-1"), or what follows "=" in the same argument ("--template=2").
//
// Plain C++ without Qt, for the tools that link only the codecs; the Qt tools read their
// arguments with QCommandLineParser through tools/support/qtargs, with the same rules, options
// and messages.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace toolargs {

// What a tool says of its arguments.
struct Usage {
    std::string tool; // the name before each message ("ccfdecode: unknown option -x")
    std::string usage; // the "usage: ..." lines, printed with every refusal of the arguments
    std::string help; // what --help prints after the usage (may be empty)
};

// Prints the usage and the help on standard output; returns 0, the status the tool ends with.
int showHelp(const Usage& usage);
// Prints "TOOL: PROBLEM" when there is a problem, then the usage, on standard error, and where
// the tool has more help a line that says so; returns 2.
int refuse(const Usage& usage, const std::string& problem = {});

struct Option {
    // A flag, or with `takes` an option that takes a value, named so in a refusal ("a file":
    // "--attributes needs a file").
    Option(std::string optionName, std::string takes = {})
        : name(std::move(optionName))
        , value(std::move(takes))
    {
    }
    std::string name; // as written: "--grey", "-r"
    std::string value; // empty: a flag
};

class CommandLine {
public:
    CommandLine(Usage usage, std::vector<Option> options);

    // Lets the last argument be "-." and a name extension ("-.ppm"): standard output in that
    // format, as the picture library writes it; an operand, not an option.
    void acceptOutputStreamName() { isOutputStreamNameAccepted_ = true; }

    // Reads the arguments after the program's name (or after a command word). Empty when the
    // tool goes on with what was read; else the status it ends with, the help or the refusal
    // printed.
    std::optional<int> read(const std::vector<std::string>& arguments);
    // The same over argv.
    std::optional<int> read(int argc, const char* const* argv);

    bool isSet(const std::string& name) const;
    // The option's values in the order given (the last one counts for an option given once).
    std::vector<std::string> values(const std::string& name) const;
    std::string value(const std::string& name) const;
    const std::vector<std::string>& operands() const { return operands_; }

    // The tool's own refusal of what was read (a missing operand, a bad value): see refuse().
    int refuse(const std::string& problem = {}) const { return toolargs::refuse(usage_, problem); }

private:
    const Option* find(const std::string& name) const;

    Usage usage_;
    std::vector<Option> options_;
    bool isOutputStreamNameAccepted_ = false;
    std::vector<std::pair<std::string, std::string>> given_; // option name, value ("" for a flag)
    std::vector<std::string> operands_;
};

} // namespace toolargs
