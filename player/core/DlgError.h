// The player's numbered messages (1 to 26) as the core raises them. The player windows install
// a presenter that shows them in message boxes; without one, each message is written to the
// debug log and remembered, so that headless runs and tests can see what would have been shown.
// Qt thread only.
#pragma once

#include <QString>
#include <QVector>

class QObject;

class DlgErrorPresenter {
public:
    virtual void showError(int n) = 0;
    virtual void showErrorArg(int n, const QString& argument) = 0;
    // `parent` is the window the message belongs to (null for none), for the presenter to place
    // its box over.
    virtual void showWarning(const QString& caption, int n, QObject* parent) = 0;

protected:
    ~DlgErrorPresenter() = default;
};

class DlgError {
public:
    // The message numbers the core uses.
    enum Message {
        NotEnoughMemory = 1,
        SelectOneColumn = 2,
        UnableToPlay = 3,
        UnableToOpenAudio = 4,
        UnableToFind = 5, // with the path
        NoDecoder = 6, // with the path
        SmartplayAttention = 14,
        InputWrong = 15,
        UnableToSave = 16, // with the path of the file that was kept as it was
        InputTooLong = 22,
        FileCannotBeRead = 23, // with the path
        InputEmpty = 25,
        SmartplayOnlyInMode = 26,
    };

    struct Shown {
        int number;
        QString argument; // showErrorArg's argument, or showWarning's caption
    };

    static void showError(int n);
    static void showErrorArg(int n, const QString& argument);
    static void showWarning(const QString& caption, int n, QObject* parent = nullptr);

    // The presenter is not owned; pass null to go back to logging.
    static void setPresenter(DlgErrorPresenter* presenter);
    // Messages raised while no presenter was installed, oldest first.
    static const QVector<Shown>& shownLog();
    static void clearShownLog();
};
