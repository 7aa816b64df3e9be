// The busy dialog shown while a slow step runs: a modeless progress dialog without a range (a
// busy indicator) with one line of text, shown at once and closed when the object goes away.
// GUI thread only.
#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace platform {

class BusyDialog {
public:
    BusyDialog(QWidget* parent, const QString& text);
    ~BusyDialog();
    BusyDialog(const BusyDialog&) = delete;
    BusyDialog& operator=(const BusyDialog&) = delete;

    // Lets the window system draw the dialog (and the rest of the application) once. Messages of
    // the message channels that arrive meanwhile wait until the event loop runs again outside
    // the work (MessageChannel::DeliveryHold).
    void pump();
    bool isShown() const;

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

// Shows the busy dialog with `text`, lets it be drawn, and closes it again.
void flashBusyDialog(QWidget* parent, const QString& text);

} // namespace platform
