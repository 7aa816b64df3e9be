// Edits the comment of one tune's attribute record: shows the tune (title or file name, artist,
// album) and a line of at most 20 characters. OK writes the line into the record (an empty line
// too) with every TAB, CR and LF made a blank, the form the attribute store keeps; the record may
// be the store's own. Qt thread only; one exec() per dialog.
#pragma once

#include <QDialog>

struct MediaInfo;
struct MusicInfo;
class QLineEdit;

class DlgComment : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxCommentLength = 20;

    // `info` must outlive the dialog. `resolutionScale` is the screen's (below 1 reads as 1).
    DlgComment(const MediaInfo& media, MusicInfo* info, int resolutionScale, QWidget* parent = nullptr);

    // The tune's line: title (file name when none), "-" artist and "-" album when present, cut
    // to a display width of 42 with "..." after it.
    static QString tuneLine(const MediaInfo& media);

    void accept() override;
    void reject() override;

private:
    MusicInfo* info_;
    QLineEdit* edit_;
};
