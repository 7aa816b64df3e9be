// The preferences form: a tab widget with the pages "List View", "Playing View", "Library" and
// "Etc", each a grid of group boxes that scrolls where the screen is too small for it, and OK and
// Cancel below. It holds the widgets only; DlgPref gives them their behaviour. The widgets keep
// their object names so that tests and style sheets find them. Qt thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

class DlgPrefBase : public QDialog {
    Q_OBJECT
public:
    // `resolutionScale` (1 or more) multiplies the dialog's size.
    explicit DlgPrefBase(int resolutionScale, QWidget* parent = nullptr, const char* name = nullptr,
        bool modal = false, Qt::WindowFlags flags = {});

    QTabWidget* m_tabWidget = nullptr;

    // "List View"
    QGroupBox* groupListKey = nullptr;
    QLabel* m_lbCancelKey = nullptr;
    QComboBox* m_cbCancelKey = nullptr;
    QLabel* m_lbLRKey = nullptr;
    QComboBox* m_cbLRKey = nullptr;
    QGroupBox* groupListView = nullptr;
    QLabel* m_lbChangeScreen = nullptr;
    QComboBox* m_cbChangeScreen = nullptr;
    QCheckBox* m_chkPlaylistSort = nullptr;

    // "Playing View"
    QGroupBox* groupPlayKey = nullptr;
    QLabel* m_lbJogKey = nullptr;
    QComboBox* m_cbJogKey = nullptr;
    QCheckBox* m_chkNonStopList = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QCheckBox* m_Check6 = nullptr; // effect pictures
    QCheckBox* m_Check7 = nullptr; // tune name over the picture
    QCheckBox* m_Check8 = nullptr; // next titles

    // "Library"
    QGroupBox* GroupBox6 = nullptr;
    QCheckBox* m_Check1 = nullptr; // internal music folder
    QCheckBox* m_Check2 = nullptr; // synchronisation folder
    QCheckBox* m_Check3 = nullptr; // CF folder
    QPushButton* btnCF = nullptr;
    QCheckBox* m_Check4 = nullptr; // SD folder
    QPushButton* btnSD = nullptr;
    QCheckBox* m_Check5 = nullptr; // Other folder
    QPushButton* btn = nullptr;
    QLabel* TextLabel1 = nullptr;
    QLabel* m_Lb = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QLabel* lb = nullptr;
    QLabel* m_Lb_2 = nullptr;
    QPushButton* btnExec = nullptr;

    // "Etc"
    QGroupBox* GroupBufSize = nullptr;
    QSlider* m_sliderBufSize = nullptr;
    QLabel* m_labelBufSize = nullptr;

    QDialogButtonBox* buttonBox = nullptr;

protected:
    // Sets the texts in the form's translation context.
    void languageChange();
};
