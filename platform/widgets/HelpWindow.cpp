// The help window and the look-up of the help pages.
#include "platform/widgets/HelpWindow.h"

#include "platform/PlatformPaths.h"
#include "platform/widgets/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace platform {

namespace {

// The window's size before it is fitted to the screen: room for a page of short paragraphs.
constexpr int kHelpWidthPx = 460;
constexpr int kHelpHeightPx = 400;

} // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpPage"));
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A page followed by a link names the window as the first page did.
    connect(
        browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
    resize(kHelpWidthPx, kHelpHeightPx);
}

bool HelpWindow::showPage(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    browser_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    setWindowTitle(browser_->documentTitle());
    return true;
}

QString helpPagePath(const QString& page)
{
    return helpDir() + QLatin1Char('/') + page + QStringLiteral(".html");
}

HelpWindow* showHelp(QWidget* window, const QString& page)
{
    static QPointer<HelpWindow> shown;
    const QString path = helpPagePath(page);
    if (!QFileInfo(path).isFile()) {
        showWarningMessage(
            window, QStringLiteral("Help"), QStringLiteral("No help page was found at\n%1").arg(path));
        return nullptr;
    }
    if (!shown)
        shown = new HelpWindow(window);
    if (!shown->showPage(path)) {
        showWarningMessage(
            window, QStringLiteral("Help"), QStringLiteral("The help page cannot be read:\n%1").arg(path));
        return nullptr;
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

} // namespace platform
