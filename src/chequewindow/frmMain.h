#pragma once
// The cheque window: the program's main window and, on screen, the cheque
// itself. A borderless window sized like the current account's cheque leaf,
// whose fields stand where the account's design puts them.
//
// The window is a child of a borderless top-level frame that also carries
// the header strip frmFoil directly above the cheque, so the strip follows
// the cheque on every window system (positions of separate top-level windows
// cannot be set everywhere). The window's own coordinates are the cheque's:
// (0, 0) is the cheque's top left corner. Left() and Top() give the cheque's
// place on the screen.
//
// Sources: frmMain.cpp (the shell), frmMain_controls.cpp (the layout),
// frmMain_bank.cpp (accounts, bank menu, picture, strip placement),
// frmMain_record.cpp (the design record), frmMain_settings.cpp (account
// settings), frmMain_entry.cpp (entry fields), frmMain_words.cpp (words
// action and numbering), frmMain_print.cpp (print hand-off),
// frmMain_menu.cpp (popup menu commands), frmMain_design.cpp (the layout
// designer).
//
// The window's own font is only the measuring font of the words lines
// (setFormFont): every control is given a font of its own when made, so
// changing the window's font changes no control. Controls placed by a design
// remember the exact twips it gave them (twipsgeometry.h), so a design read
// back from an untouched window stores the same values.
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "chequewindow/accountsettings.h"
#include "chequewindow/chequeregister.h"
#include "chequewindow/chequewords.h"
#include "chequewindow/designgeometry.h"
#include "chequewindow/designrecord.h"
#include "core/chequeprinter.h"
#include "core/session.h"
#include "data/lookups.h"
#include "data/payeelist.h"
#include "platform/window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRubberBand;
class QSizeGrip;
class QSystemTrayIcon;

namespace pv::cheque {

// A label that announces every change of its caption made through it.
class ChangeLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setText(const QString& text);
signals:
    void changed(const QString& text);
};

} // namespace pv::cheque

// Other windows print through the window's pv::ChequePrinter side
// (frmMain_request.cpp), never through its controls.
class frmMain : public pv::Window, public pv::ChequePrinter {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // ---- Controls (places in twips; the account's design moves and sizes the fields)
    QPlainTextEdit* Text3 = nullptr;   // reference
    QLabel* Label1 = nullptr;          // "Ref "
    QComboBox* Combo1 = nullptr;       // payee, alphabetical list
    QLabel* Label2 = nullptr;          // "Pay Against  "
    QLabel* txtPay2 = nullptr;         // second payee line
    QDateEdit* dt = nullptr;           // cheque date
    QLabel* Label5 = nullptr;          // "Date "
    QLineEdit* Text1 = nullptr;        // amount in figures
    QLabel* Label4 = nullptr;          // "Amount  "
    QLineEdit* Text2 = nullptr;        // amount in words, line 1
    QPlainTextEdit* Text6 = nullptr;   // amount in words, line 2
    QLabel* Label3 = nullptr;          // "Words  "
    QLabel* Image3 = nullptr;          // the stamp place
    QLabel* Image1 = nullptr;          // Account Payee picture, always hidden
    QLabel* Image2 = nullptr;          // Non Negotiable picture, always hidden
    QLabel* Logo = nullptr;            // the account's logo, stretched
    QFrame* lineSep = nullptr;         // separator of right-aligned figures, hidden
    QLabel* Image7 = nullptr;          // holds the cheque picture, always hidden
    QLineEdit* Text4 = nullptr;        // designer placeholder of the date
    QLineEdit* Text5 = nullptr;        // designer placeholder of the payee
    QLineEdit* aptxt = nullptr;        // designer placeholder of the stamp
    QLineEdit* txtLogo = nullptr;      // designer placeholder of the logo
    QVector<QFrame*> picHandle;        // grab handles; element 0 is the template
    QFrame* Label17 = nullptr;         // the bottom bar
    QFrame* Line1 = nullptr;           // top edge of the bar
    QLabel* Label9 = nullptr;          // "Bank :"
    QLabel* Label6 = nullptr;          // the current account's AccBank, empty when none
    QCheckBox* chSec = nullptr;        // "Security Cheque"
    QLabel* lblCap = nullptr;          // "No:"
    pv::cheque::ChangeLabel* Label8 = nullptr;   // running total, hidden; copied to the strip
    QPushButton* Command3 = nullptr;   // "&Add Party"
    QPushButton* Command2 = nullptr;   // "&Print"
    QPushButton* Command1 = nullptr;   // "&Words"
    QPushButton* Command5 = nullptr;   // "&Save"
    QLineEdit* txtCno = nullptr;       // cheque number
    QPushButton* Cmmand5 = nullptr;    // "Menu"
    QPushButton* Command4 = nullptr;   // hides the window to the tray
    QSystemTrayIcon* Tray = nullptr;   // notification-area icon (none where the desktop has no tray)
    QLabel* lbl1 = nullptr;            // message texts of "&Print", from the language file
    QLabel* lbl2 = nullptr;
    QLabel* lbl3 = nullptr;
    QLabel* lblExit = nullptr;         // the exit question
    QLabel* cap = nullptr;             // "New Cheque Design" caption outside the designer
    QLabel* cap1 = nullptr;            // ... and inside it
    QWidget* Picture1 = nullptr;       // the theme's bottom strip, hidden

    // ---- The popup menu `bank` and its entries
    QMenu* bank = nullptr;
    QAction* newbank = nullptr;
    QAction* ren = nullptr;
    QAction* addParty = nullptr;
    QAction* chpv = nullptr;
    QAction* findV = nullptr;
    QAction* ln1 = nullptr;
    QMenu* sssss = nullptr;                // "Select Bank"
    QMap<int, QAction*> bankname;          // 0 "Bank Names"; accounts from 2 up; 1 never exists
    QAction* ln2 = nullptr;
    QAction* createacc = nullptr;
    QAction* chkAutoformat = nullptr;      // invisible
    QAction* upData = nullptr;
    QAction* mnuSettings = nullptr;
    QAction* chDate = nullptr;
    QAction* backup = nullptr;
    QAction* CompDet = nullptr;
    QMenu* ins = nullptr;                  // "Insert"
    QAction* apay = nullptr;
    QAction* noneg = nullptr;
    QAction* rpt = nullptr;
    QAction* ln5 = nullptr;
    QMenu* mnuUser = nullptr;              // "Manage User"
    QAction* chgpass = nullptr;
    QAction* lnuser = nullptr;
    QAction* addUser = nullptr;
    QMenu* bpr = nullptr;                  // "Batch Printing"
    QAction* cbatch = nullptr;
    QAction* bprint = nullptr;
    QAction* impExcel = nullptr;
    QAction* mbatch = nullptr;             // invisible
    QAction* ln12 = nullptr;
    QAction* hideTool = nullptr;
    QAction* max = nullptr;
    QAction* min = nullptr;
    QAction* abt = nullptr;
    QAction* ln11 = nullptr;
    QAction* ext = nullptr;

    // ---- Members
    qint64 MBankauto = 0;   // key of the current account, 0 before any selection
    int mWidth = 0;         // twips of the loaded cheque design
    int mHight = 0;
    int lnHight = 0;        // twips between the payee and its second line
    qint64 GCno = 0;        // next cheque number proposed by "&Words"
    QString dollar;         // the account's currency name
    QString block;          // "1": the symbol on both sides of the figures

    // ---- Window
    // Shows the window (and its frame) modeless, owned by `owner`; use this
    // rather than showModeless(owner), which cannot give the frame an owner.
    void Show(QWidget* owner = nullptr);
    // The cheque's place and size on the screen, twips.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // Puts the cheque's top left corner at a screen place, twips.
    void Move(double left, double top);
    // The top-level frame that holds the cheque and the header strip.
    QWidget* chequeFrame() const { return frame_; }
    void setVisible(bool visible) override;

    // Pops a menu up at the mouse pointer and returns when it has closed.
    void PopupMenu(QMenu* menu);
    // Tests replace the pop-up (which would wait for a person) with a driver.
    using PopupDriver = std::function<void(QMenu*)>;
    static void setPopupDriver(PopupDriver driver);

    // ---- Shell
    void Form_Initialize();
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize();
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void Form_Unload(bool& cancel) override;
    void ext_Click();
    void hideTool_Click();
    void max_Click();
    void min_Click();
    void Command4_Click();
    void Tray_Restore();                 // a click or double click on the tray icon
    void Tray_MouseDown(int button);     // 2 = right
    void cmbRefresh();
    void disbCap(bool hide);
    void Label8_Change();
    void SetComboBoxHeight(QComboBox* combo, int heightPx);

    // ---- Account selection, bank menu, picture, header strip
    // The bank menu's accounts; a list that cannot be read is said unless
    // `sayFailure` is false (the window's load said it already).
    void admenu(bool sayFailure = true);
    void getBank();
    void bankname_Click(int index);
    // Places the header strip; its title is `caption`, or the shown
    // account's read anew.
    void showFoil(std::optional<QString> caption = std::nullopt);
    void paintChequeImage();

    // ---- Design record
    // Loads the account's design onto the fields and makes it the account
    // shown. Why not, when the account has no design or a read failed: the
    // window then shows what it showed, all of one account.
    std::optional<QString> getBankDet(qint64 bankInt);
    void upDate(const QString& feild, const QString& fontSize);
    // Stores the window's layout as the design of the account named by
    // Label6; the designer calls it when it closes. False when the store
    // failed (the failure has been shown).
    bool saveLayout();

    // ---- Account settings
    // Loads the shown account's settings (fonts, date format, currency
    // texts, alignment, stamp, logo). Why not, when the read failed: the
    // window then keeps all it showed.
    std::optional<QString> getFontData();
    void setFormFont();
    // The words' fonts: the account's (getFontData) or the Arabic one.
    std::optional<QString> chFont();
    void setpos();

    // ---- Entry fields (frmMain_entry.cpp)
    // Key handlers take the typed character code (13 = Enter) and set it
    // to 0 when the key is consumed.
    void Text3_KeyPress(int& keyAscii);
    void Combo1_KeyPress(int keyAscii);   // after the type-ahead
    void dt_KeyDown(int keyCode);
    void dt_LostFocus();
    void Text1_GotFocus();
    void Text1_KeyPress(int& keyAscii);
    // The payee box's list; false, said, when it cannot be read.
    bool adcmb();
    void savePayee();
    void clr1();
    void getgrossTotal();
    void getgross();
    void Text1_Change();
    void apay_Click();
    void noneg_Click();
    void chSec_Click();
    void ren_Click();

    // ---- Words action and numbering (frmMain_words.cpp)
    void Command1_Click();
    QString GetFigures(const QString& digits);
    // The payee's size fitted from the design's own; why not, when the
    // design could not be read again.
    std::optional<QString> autoFontSize();
    void splitpayee();
    void changeAlign();
    void getPpos();
    void Command5_Click();
    void GetNewNo();
    void cngChno();
    void txtCno_Change();
    void txtCno_LostFocus();

    // ---- Print hand-off (frmMain_print.cpp)
    void Command2_Click();
    void copyToPreview(bool byRequest = false);

    // ---- Print requests of other windows (frmMain_request.cpp)
    bool inDesignMode() const override;
    qint64 shownAccount() const override;
    std::optional<pv::Refusal> selectAccount(qint64 accAutokey) override;
    std::optional<pv::Refusal> putCheque(const pv::ChequeEntry& entry) override;
    std::optional<pv::Refusal> runWords() override;
    pv::PrintResult print(const pv::PrintRequest& request) override;
    std::unique_ptr<pv::ChequeHold> newHold() override;
    pv::HeldOutcome finishHeld(pv::ChequeHold& hold) override;
    void dropHeld(pv::ChequeHold& hold) override;
    std::shared_ptr<void> beginRun() override;

    // ---- Popup menu commands (frmMain_menu.cpp)
    void Cmmand5_Click();
    void Command3_Click();
    void addParty_Click();
    void chpv_Click();
    void findV_Click();
    void createacc_Click();
    void chkAutoformat_Click();
    void upData_Click();
    void mnuSettings_Click();
    void chDate_Click();
    void backup_Click();
    void CompDet_Click();
    void rpt_Click();
    void chgpass_Click();
    void addUser_Click();
    void cbatch_Click();
    void bprint_Click();
    void impExcel_Click();
    void mbatch_Click();
    void abt_Click();

    // ---- Layout designer (frmMain_design.cpp)
    void newbank_Click();
    void initHandles();
    void makereadOnly();
    void makeEdit();
    void followRulers();   // the rulers follow the window while designing
    // The designer's eight boxes: the fields and the placeholders.
    QVector<QWidget*> designerBoxes() const;
    // The box that an object is, or whose viewport it is; none otherwise.
    QWidget* designerBox(QObject* o) const;
    // Mouse handlers: positions in pixels of the window, `global` on the
    // screen. A box's press answers whether the box is done with it.
    bool field_MouseDown(QWidget* box, Qt::MouseButton button, QPoint global);
    void field_KeyDown(QWidget* box, int key);
    void picHandle_MouseDown(int index, Qt::MouseButton button);
    void Form_MouseDown(Qt::MouseButton button, QPoint pos, QPoint global);
    void Form_MouseMove(QPoint pos, QPoint global);
    void Form_MouseUp(Qt::MouseButton button);
    void Image3_MouseDown(Qt::MouseButton button);
    void Label17_MouseDown(Qt::MouseButton button);
    // The window lost the mouse during a drag: the field stays where it was.
    void abandonDrag();
    // The field picked up last; none when nothing is selected.
    QWidget* selectedField() const { return selectedField_; }
    // The drag going on: 0 none, 1 moving the field, 2 resizing it.
    int dragMode() const { return int(drag_.mode()); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void buildMenu();
    void connectHandlers();
    QAction* menuEntry(QMenu* menu, const char* name, const QString& caption);
    // Opens the menu with "Exit" enabled; afterwards "Select Bank" and
    // "Settings" follow the designer.
    void popupFromWindow();
    // The designer is active. Readers that once compared the "New Cheque
    // Design" entry's caption with cap1 ask this: the caption follows the
    // flag, it does not hold it.
    bool designerCaptionShown() const;
    void layoutFrame();
    void centreOnScreen();
    void enterDesigner();
    void leaveDesigner();
    void setSizingFrame(bool sizing);
    void placeHandles(bool visible);
    void clearSelection();
    void beginMove(QWidget* control, QPoint global);
    void startDrag();
    void endDrag();
    void toggleDragRect();
    QPoint confinePointer(QPoint global) const;

    // ---- Entry, words, numbering and printing
    void connectEntry();
    pv::cheque::WordsStyle wordsStyle();
    // The measuring font is the window's own font.
    void setMeasuringFont(const QFont& f);
    double measuredTwips(const QString& text) const;
    double textTwips(const QFont& f, const QString& text) const;
    void clearEntry(bool reference, bool secondPayeeLine);
    void showRunningTotal(bool balance);
    // False when the number is used already for the account and the user
    // chose another (the next number is then proposed).
    bool numberFree(qint64 account, qint64 number);
    // False, with the reason shown and in *why, when the window holds no
    // cheque that can be printed.
    bool readyToPrint(QString* why = nullptr);
    // Shows the account: design, settings, fonts and field places, the
    // cheque picture; amount, words and reference cleared. Without a key
    // only the entry is cleared and the picture painted again. Everything
    // is read before any of it is shown: why not, when a read failed or the
    // account has no design, and the window shows the account it showed.
    // *noSettings, when given, tells an account without a settings row,
    // which is then not shown.
    std::optional<QString> showAccount(std::optional<qint64> accAutokey, bool* noSettings = nullptr);
    void clearForAccount();
    // The design of an account as a load reads it: the row, its account's
    // label and the header strip's title.
    struct LoadedDesign {
        pv::cheque::DesignRecord record;
        QString label;
        QString caption;
    };
    std::optional<LoadedDesign> readDesignOf(qint64 bankInt, QString* why) const;
    void applyDesign(qint64 bankInt, const LoadedDesign& loaded);
    // The settings row of `account` (0: the default row); false, with why,
    // when the read failed; *row nothing when the account has none.
    bool readSettingsOf(qint64 account, std::optional<pv::cheque::AccountSettings>* row, QString* why) const;
    void applySettings(qint64 account, const std::optional<pv::cheque::AccountSettings>& row);
    // A read of the account load that failed (design, settings, label,
    // totals, next number) since a print request last selected its account:
    // that request prints nothing and says it.
    void noteFailedRead(const QString& why);

    pv::cheque::RunningTotal runningTotal_;
    pv::payees::PayeeListPtr payees_;   // what Combo1's list was filled from
    QString wordsFigures_;   // the figures the words lines were written for
    std::optional<std::pair<qint64, qint64>> numberConfirmed_;   // account and number kept on a Yes
    // The number a print request put; "&Words" keeps it while the request runs it.
    std::optional<qint64> requestNumber_;
    std::optional<QString> failedRead_;   // see noteFailedRead
    bool inRequest_ = false;   // "&Words" runs for a print request, which says its own refusal
    bool keepNumber_ = false;
    // A held request put its number: the next one is proposed after the finish.
    bool proposeAfterHeld_ = false;

    // The layout designer is active. One flag for the whole program: the
    // window reads and writes session().designMode.
    bool& designing = pv::session().designMode;
    QPointer<QWidget> selectedField_;       // the field picked up last
    pv::cheque::FieldDrag drag_;            // dragRect, dragMode, dragHandle, grabOffset
    QRubberBand* dragBand_ = nullptr;       // the outline that follows the pointer
    QSizeGrip* sizingGrip_ = nullptr;       // the sizing frame while designing
    QObject* designerEvents_ = nullptr;     // routes the designer's mouse and keys
    bool contextMenusSuppressed_ = false;   // makereadOnly has run, makeEdit not yet
    // Font sizes chosen for an account that has no design yet, by column;
    // its first store writes them.
    QMap<QString, int> designFonts_;
    QWidget* frame_ = nullptr;    // the top-level frame of the cheque and the strip
    QPixmap background_;          // the cheque picture painted behind the fields
    bool framing_ = false;        // layoutFrame is moving the frame
    bool centred_ = false;        // centred on the screen when first shown
};
