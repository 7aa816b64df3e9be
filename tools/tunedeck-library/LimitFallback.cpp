// The "limit" command when this build of the tool has no limit command of its own: a weak
// definition, so that a strong runLimitCommand() linked into the tool takes its place.
#include <QStringList>

#include <cstdio>

int runLimitCommand(const QStringList& arguments);

__attribute__((weak)) int runLimitCommand(const QStringList&)
{
    std::fprintf(stderr, "tunedeck-library: this build has no limit command\n");
    return 2;
}
