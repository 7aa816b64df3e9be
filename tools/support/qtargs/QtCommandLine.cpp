// QCommandLineParser under the tools' rules: see QtCommandLine.h.
#include "QtCommandLine.h"

#include "platform/LocalFiles.h"

#include <QCommandLineOption>

namespace toolargs {

namespace {

// The option's name as QCommandLineParser holds it: without its dashes.
QString bareName(const std::string& name)
{
    return QString::fromStdString(name.substr(name.compare(0, 2, "--") == 0 ? 2 : 1));
}

// Each argument that starts with "-" names one option (single-dash words are whole names, not
// letters run together), so that an argument can be found again by the name the parser reports.
QString nameOf(const QString& argument)
{
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
}

const Option* find(const std::vector<Option>& options, const QString& name)
{
    for (const Option& option : options)
        if (bareName(option.name) == name)
            return &option;
    return nullptr;
}

// What the parser refused, in the words of the plain reader: the first unknown option as written,
// a value-taking option at the end without its value, or a value given to a flag.
QString problemOf(
    const QCommandLineParser& parser, const std::vector<Option>& options, const QStringList& arguments)
{
    QStringList optionArguments;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')))
            optionArguments << argument;
    }
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        for (const QString& argument : optionArguments)
            if (nameOf(argument) == unknown.first())
                return QStringLiteral("unknown option ") + argument.section(QLatin1Char('='), 0, 0);
        return QStringLiteral("unknown option --") + unknown.first();
    }
    for (const QString& argument : optionArguments) {
        const Option* option = find(options, nameOf(argument));
        const bool hasValue = argument.contains(QLatin1Char('='));
        if (option && option->value.empty() && hasValue)
            return argument.section(QLatin1Char('='), 0, 0) + QStringLiteral(" takes no value");
        if (option && !option->value.empty() && !hasValue && argument == arguments.last())
            return argument + QStringLiteral(" needs ") + QString::fromStdString(option->value);
    }
    return parser.errorText();
}

} // namespace

std::optional<int> readCommandLine(QCommandLineParser& parser, const std::vector<Option>& options,
    const QStringList& arguments, const Usage& usage)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option& option : options)
        parser.addOption(
            QCommandLineOption(bareName(option.name), QString(), QString::fromStdString(option.value)));
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    parser.addOption(help);
    // The parser skips the first argument, the program's name.
    if (!parser.parse(QStringList { QString() } + arguments))
        return refuse(usage, problemOf(parser, options, arguments));
    if (parser.isSet(help))
        return showHelp(usage);
    return std::nullopt;
}

std::optional<int> readCommandLine(
    QCommandLineParser& parser, const std::vector<Option>& options, int argc, char** argv, const Usage& usage)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << platform::decodeFileName(QByteArray(argv[i]));
    return readCommandLine(parser, options, arguments, usage);
}

int refuse(const Usage& usage, const QString& problem)
{
    return refuse(usage, platform::encodeFileName(problem).toStdString());
}

} // namespace toolargs
