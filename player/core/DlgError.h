// The player's numbered messages (1 to 26): the one table of texts and the operations that show
// them as error boxes, warnings and yes/no questions. The core composes each box (caption, text,
// kind); the player windows install a presenter that shows it in a message box. Without a
// presenter each box is written to the debug log and remembered, so that headless runs and tests
// can see what would have been shown, and a question counts as No.
// While a presenter shows a box, the dialog-open flag of the state installed with it is set
// (remote-control messages and handed-over documents wait). Qt thread only.
#pragma once

#include <QString>
#include <QVector>

class QWidget; // only passed through to the presenter; the core never touches a widget

class DlgErrorPresenter;
struct UiState;

class DlgError {
public:
    // The message numbers; 8 has no text.
    enum Message {
        NotEnoughMemory = 1,
        SelectOneColumn = 2,
        UnableToPlay = 3,
        UnableToOpenAudio = 4,
        UnableToFind = 5, // with the path
        NoDecoder = 6, // with the path
        ClearPlaylistQuestion = 7,
        PlaylistNameTaken = 9,
        RemovePlaylistQuestion = 10,
        NotFound = 11,
        RebuildLibraryQuestion = 12,
        UpdateLibraryQuestion = 13,
        SmartplayAttention = 14,
        InputWrong = 15,
        UnableToSave = 16, // with the path of the file that was kept as it was
        UnableToRemove = 17, // with the path, shown after one blank
        DeleteLibraryQuestion = 18,
        SelectDirectory = 19,
        BuildLibraryQuestion = 20,
        FolderNotAllowed = 21,
        InputTooLong = 22,
        FileCannotBeRead = 23, // with the path
        DeleteEffectImagesQuestion = 24,
        InputEmpty = 25,
        SmartplayOnlyInMode = 26,
    };
    static constexpr int FirstMessage = 1;
    static constexpr int LastMessage = 26;

    enum class Box {
        Error, // one OK button, caption "Error"
        Question, // Yes and No, caption "Tune Deck"
        Warning, // one OK button, the caller's caption
    };

    // One box as composed for the presenter, and as remembered when no presenter is installed.
    struct Shown {
        int number = 0; // 0 for showMessage's free text
        QString argument; // the first argument, or showWarning's caption
        Box kind = Box::Error;
        QString caption; // translated
        QString text; // translated and composed; rich text when it starts with "<p>"
        bool isYesDefault = false; // questions only
        QWidget* parent = nullptr; // as the caller gave it; null means the main window
    };

    static void showError(int n, QWidget* parent = nullptr);
    // "%1" in the text is replaced by `argument`; a text without a placeholder shows the argument
    // after one blank. In a rich text the argument is escaped, so a path shows as it is; a path
    // whose name is not UTF-8 shows decoded (platform::displayFileName).
    static void showErrorArg(int n, const QString& argument, QWidget* parent = nullptr);
    // As showErrorArg with "%1" and "%2" replaced in one pass (an argument that itself holds a
    // "%2" stays as it is).
    static void showErrorArg2(int n, const QString& a, const QString& b, QWidget* parent = nullptr);
    // True exactly when the user chose Yes; false for a number without a text, without a
    // presenter, or when the box is closed without an answer.
    static bool askQuestion(int n, bool isYesDefault = false, QWidget* parent = nullptr);
    static void showWarning(const QString& caption, int n, QWidget* parent = nullptr);
    // Any text in an error box.
    static void showMessage(const QString& text, QWidget* parent = nullptr);

    // The translated text of message n, lines joined by "\n"; empty for a number without one.
    static QString messageText(int n);
    // The text of message n with its arguments put in, as the boxes show it.
    static QString composeText(int n, const QStringList& arguments);

    // The presenter is not owned; pass null to go back to logging. `dialogState` (not owned; may
    // be null) is the state whose dialog-open flag is set while the presenter shows a box.
    static void setPresenter(DlgErrorPresenter* presenter, UiState* dialogState = nullptr);
    // Boxes raised while no presenter was installed, oldest first.
    static const QVector<Shown>& shownLog();
    static void clearShownLog();
};

class DlgErrorPresenter {
public:
    // Shows the box modally; returns true when a question was answered Yes (ignored otherwise).
    virtual bool present(const DlgError::Shown& box) = 0;

protected:
    ~DlgErrorPresenter() = default;
};
