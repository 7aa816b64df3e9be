// The version dialog: name, version and credit lines. A tap into a small area near its left edge
// switches unrestricted folder browsing on; a tap anywhere else switches it off.
#pragma once

#include <QDialog>

class BookListHost;
class QLabel;

// Whether a press at (x, y) in dialog coordinates switches free browsing on.
bool versionHotSpot(int x, int y);

class version_new : public QDialog {
    Q_OBJECT
public:
    version_new(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~version_new() override;

    // The window whose listing a press rebuilds; none: only the setting changes.
    void setListHost(BookListHost* host) { listHost_ = host; }

    QLabel* labels[6] = {};

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    BookListHost* listHost_ = nullptr;
};
