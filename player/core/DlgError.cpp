// Numbered messages: forwarded to the installed presenter, else logged and remembered.
#include "player/core/DlgError.h"

#include <QDebug>

namespace {
DlgErrorPresenter* presenter = nullptr;
QVector<DlgError::Shown>& log()
{
    static QVector<DlgError::Shown> shown;
    return shown;
}
} // namespace

void DlgError::showError(int n)
{
    if (presenter) {
        presenter->showError(n);
        return;
    }
    qDebug("DlgError: message %d", n);
    log().append(Shown { n, QString() });
}

void DlgError::showErrorArg(int n, const QString& argument)
{
    if (presenter) {
        presenter->showErrorArg(n, argument);
        return;
    }
    qDebug() << "DlgError: message" << n << argument;
    log().append(Shown { n, argument });
}

void DlgError::showWarning(const QString& caption, int n, QObject* parent)
{
    if (presenter) {
        presenter->showWarning(caption, n, parent);
        return;
    }
    if (n < 1 || n > 26)
        return;
    qDebug() << "DlgError: warning" << n << caption;
    log().append(Shown { n, caption });
}

void DlgError::setPresenter(DlgErrorPresenter* newPresenter)
{
    presenter = newPresenter;
}

const QVector<DlgError::Shown>& DlgError::shownLog()
{
    return log();
}

void DlgError::clearShownLog()
{
    log().clear();
}
