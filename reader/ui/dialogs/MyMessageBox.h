// A message panel of several lines (split at "\r"). On a handheld held sideways the panel would
// be drawn turned a quarter; on a desktop the screen does not turn with the reader, so the lines
// stay upright and across in every holding, as the page does. The viewer's own messages use the
// platform's message boxes; this panel is for callers that want a plain panel of lines.
#pragma once

#include <QFrame>
#include <QStringList>

class MyMessageBox : public QFrame {
    Q_OBJECT
public:
    explicit MyMessageBox(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~MyMessageBox() override;

    // Stores and splits the message, sizes the panel at the origin and shows it with the focus.
    void setMessage(const QString& message);

    QString text;
    int lineCount = 0;
    QStringList lines;
    int textWidth = 0;
    int textExtent = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
