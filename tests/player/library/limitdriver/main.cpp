// Runs the limit command of tunedeck-library on its arguments, so that its tests have a program
// to start until the tool itself is built with it.
#include <QCoreApplication>
#include <QStringList>

int runLimitCommand(const QStringList& arguments);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runLimitCommand(app.arguments().mid(1));
}
