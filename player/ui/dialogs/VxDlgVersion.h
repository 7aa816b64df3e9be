// The About box: the program's icon, title and version, and a build number that appears only
// when the user presses Shift+Space. General: the caller gives the title, icon and version.
// The caller sets GlobalObj's dialog-open flag around exec() (DialogOpenScope). Qt thread only.
#pragma once

#include <QDialog>
#include <QPixmap>

#include <memory>

class VxDlgVersion : public QDialog {
    Q_OBJECT
public:
    // `resolutionScale` is the screen's (below 1 reads as 1).
    VxDlgVersion(const QString& title, int resolutionScale, QWidget* parent = nullptr);
    ~VxDlgVersion() override;

    void setIcon(const QPixmap& icon);
    // The picture `name` from the installation's pics folder (PNG, else SVG); none when missing.
    void setIconResource(const QString& name);
    void setVersion(int major, int minor, const QString& suffix, int build);

    // Fills the labels from the values set, then runs the dialog modally.
    int exec() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillLabels();

    struct Private;
    std::unique_ptr<Private> d;
};
