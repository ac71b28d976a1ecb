#pragma once
// "Settings": the print and words settings of one account (its
// tblBankSettings row and its two per-account keys), its logo and cheque
// picture, and the settings of this installation (printers, feed mode,
// theme, display options).
//
// The dialog edits the account it loaded: the cheque window's account when
// it was opened (the default row, key 0, when none). "Save" writes to that
// account even when the cheque window has moved to another since.
//
// "Save" writes exactly the columns the dialog edits (settingsrow.h) and its
// keys; a row that could not be read at load is not written, so an unread
// row is never overwritten with empty boxes. A failing step is listed in one
// message and the dialog stays open: nothing closes it as saved that was
// not. The printer boxes offer the PDF printer beside the installed ones, so
// a cheque can be printed to a file without a cheque printer.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/window.h"

class frmSettings : public pv::Window {
    Q_OBJECT
public:
    frmSettings();

    void Form_Load() override;
    void Form_Activate() override;

    // Fills the per-account boxes from the account's row and keys.
    void getData();
    // The preview's size and weight for a style ("Normal", "Bold", "Italic",
    // anything else bold and italic).
    void Setfont(const QString& style);
    void addSize();
    void addFonts();
    void addPrinter();

    // Picture steps.
    void getImage(qint64 bname);
    void addLogo();
    void addImage(qint64 bname);
    void remImage(qint64 bname);
    void deleteImg();

    // The account the dialog edits (0: the default row).
    qint64 accountKey() const { return accountKey_; }

    // Handlers.
    void cmbFont_Change();
    void cmbFont_Click();
    void cmbSize_Click();
    void cmbAlign_Click();
    void cmbTheme_Click();
    void cmbOrient_Change();
    void cmbOrient_Click();
    // Shows the PDF printer's file while either printer box names the PDF
    // printer.
    void showPdfFile();
    void cmbDays_Change();
    void cmbDays_Click();
    void Check2_Click();
    void Check3_Click();
    void Check4_Click();
    void chkBalance_Click();
    void Check6_Click();
    void txtSymb_Change();
    void txtHeight_LostFocus();
    void FrameCommand3_Click();
    void FrameCommand4_Click();
    void txtLogo_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void txtImg_KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void Command1_Click();   // "Save"
    void Command2_Click();   // "Close"
    void Command3_Click();   // "Help"

    int meAct = 0;

    // The key code of Del, on which the two picture boxes act.
    static constexpr int deleteKeyCode = 46;

    // Frame "Font Settings"
    QGroupBox* Frame1;
    QLabel* Label1[11];
    QComboBox* cmbFont;
    QComboBox* cmbSize;
    QLabel* lblTest;
    QComboBox* cmbTheme;
    QComboBox* cmbBar;
    QComboBox* cmbAlign;
    QFrame* Shape1;
    QLabel* Label13;
    QFrame* Line1;
    QCheckBox* Check1;
    QLineEdit* txtLogo;
    QPushButton* FrameCommand3;
    QLabel* imglogo;
    QCheckBox* Check2;
    QLineEdit* txtImg;
    QPushButton* FrameCommand4;
    QCheckBox* Check3;
    QCheckBox* Check4;
    QComboBox* cmbDays;
    QCheckBox* Check6;
    QLineEdit* txtSymb;
    QCheckBox* chkBalance;
    QCheckBox* chk2Line;
    QLineEdit* txtHeight;
    QCheckBox* chkCap;

    // Frame "Currency Word Format"
    QGroupBox* Frame2;
    QLabel* Label2[8];
    QComboBox* cmbD;
    QComboBox* cmbDec;
    QComboBox* txtACurr;
    QComboBox* txtADec;
    QRadioButton* Option1;
    QRadioButton* Option2;

    // Frame "Printer Settings"
    QGroupBox* Frame3;
    QComboBox* cmbPrinter;
    QComboBox* cmbOrient;
    QLabel* Label7;
    QPushButton* Command3;
    QPlainTextEdit* Text1;
    QPlainTextEdit* txtLand;
    QPlainTextEdit* txtCenter;
    QCheckBox* chkCustom;
    QComboBox* cmbPrinter1;
    QCheckBox* Check5;
    QLabel* lblPdfFile;   // where the PDF printer writes, while a printer box names it

    // Hidden
    QLineEdit* txtCurr;
    QGroupBox* Frame4;   // "Arabic Settings"
    QLineEdit* txtAr2;
    QLineEdit* txtAr1;
    QLabel* lblRef;
    QLabel* lbl1;   // the question before a cheque picture is removed
    QLabel* lbl2;   // heading of the steps of "Save" that failed
    QLabel* lbl3;   // a chosen logo that is not a picture
    QLabel* lbl4;   // a cheque picture that could not be stored
    QLabel* lbl5;   // a cheque picture that could not be removed
    QLabel* lbl6;   // the account's settings that could not be read
    QLabel* lbl7;   // the design's picture file that could not be copied
    QLabel* lbl8;   // the words before the PDF printer's file

    // Bottom strip
    QFrame* Picture1;
    QPushButton* Command1;
    QPushButton* Command2;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void connectHandlers();
    void fontPreview();
    // The bytes of the chosen cheque picture into tblimg; false after a
    // failure has been shown.
    bool storePicture(const QString& file);

    enum class Edit { None, Chosen, Cleared };
    qint64 accountKey_ = 0;
    bool rowLoaded_ = false;   // the account's settings row was read at load
    Edit logoEdit_ = Edit::None;
    Edit pictureEdit_ = Edit::None;
    QStringList saveErrors_;   // the failed steps of the running "Save"
    QStringList saveNotices_;  // what "Save" reports without failing
};

namespace pv::designs {


// The popup menu's "Settings": the dialog on the cheque window's account (the
// default row when none is shown), modeless, owned by `owner`; an open dialog
// is brought forward as it is.
void openSettings(QWidget* owner);
// Start-up: when no cheque printer is set (Settings\Printer empty) the dialog
// opens on the default row, modeless, owned by `owner`. True when it opened.
bool openSettingsAtFirstStart(QWidget* owner);
// Makes the cheque window's "Settings" open the dialog on the account it
// shows, and its "Upgrade Data" the upgrade window.
void installDesignWindows();

} // namespace pv::designs
