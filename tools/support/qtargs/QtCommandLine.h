// The command line of a Qt tool, read by QCommandLineParser under the rules and with the messages
// of tools/support/args/CommandLine.h. The arguments are taken as bytes (platform::decodeFileName),
// not from QCoreApplication::arguments(), which loses the bytes of a name that are not UTF-8
// (Shift_JIS names from a card): platform::encodeFileName of an operand or a value gives the
// name's bytes back. No application object is needed, so that --help and a refusal need no
// display.
#pragma once

#include "tools/support/args/CommandLine.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace toolargs {

// Adds `options` (and -h, --help) to `parser` and reads `arguments`, which start after the
// program's name. Empty when the tool goes on with what `parser` holds: an option "--seek" is
// parser.value("seek"); else the status the tool ends with, the help or the refusal printed.
std::optional<int> readCommandLine(QCommandLineParser& parser, const std::vector<Option>& options,
    const QStringList& arguments, const Usage& usage);
// The same over argv.
std::optional<int> readCommandLine(QCommandLineParser& parser, const std::vector<Option>& options, int argc,
    char** argv, const Usage& usage);

// refuse() of a problem whose names are in decodeFileName's form.
int refuse(const Usage& usage, const QString& problem);

} // namespace toolargs
