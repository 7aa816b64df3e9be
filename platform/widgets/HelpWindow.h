// The platform's help for a program's windows: short HTML pages installed with the program, one
// file per page in the installation folder's help folder (<install>/help/PAGE.html), shown in a
// small help window of their own that fits the screen. The window's caption is the page's title;
// links between the pages are followed in it, links to anywhere else go to the desktop's browser.
// One help window per program: asking for help again shows the new page in it. It stays open
// beside the program's windows (not modal) until it is closed, with its button or Escape.
// GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace platform {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page file; false when it cannot be read (the window is left as it was).
    bool showPage(const QString& path);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

// The file of the help page `page`.
QString helpPagePath(const QString& page);

// Shows the help page `page` (its name without ".html") in the program's help window, over
// `window`. A page that is missing is reported in a message box naming the file it was looked
// for in; the result is then null.
HelpWindow* showHelp(QWidget* window, const QString& page);

} // namespace platform
