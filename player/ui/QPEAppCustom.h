// The player's application object: a QApplication that tells the main window whether the latest
// window-system event was the Escape key, so that a close request caused by Escape is ignored.
#pragma once

#include <QApplication>

class QPEAppCustom : public QApplication {
    Q_OBJECT
public:
    QPEAppCustom(int& argc, char** argv);

signals:
    // true after a key event of Escape, false after any other window-system event.
    void escKeyPressed(bool isEscape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
