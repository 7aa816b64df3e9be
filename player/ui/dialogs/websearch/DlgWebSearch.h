// Looks up the tune's title, artist or album on the configured music search service: the user
// picks one of the three (each an editable line filled from the tune's tags) and OK hands the
// search address to the desktop's web browser. The player shows no result itself. Qt thread
// only; one exec() per dialog.
#pragma once

#include <QDialog>

struct MediaInfo;
class QButtonGroup;
class QLineEdit;

class DlgWebSearch : public QDialog {
    Q_OBJECT
public:
    // `resolutionScale` is the screen's (below 1 reads as 1).
    DlgWebSearch(const MediaInfo& media, int resolutionScale, QWidget* parent = nullptr);

    // Sends the search and closes; a text over the length limit (message 22) or an address the
    // desktop cannot open keeps the dialog open and sends nothing.
    void accept() override;

    // The address OK would send for the current choice; empty when the text is too long.
    QString currentAddress() const;

private:
    QButtonGroup* group_;
    QLineEdit* edits_[3];
    QString serviceAddress_;
};
