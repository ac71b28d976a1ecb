// Account selection: the bank menu of the company's accounts, selecting an
// account, selecting again the account last used in the company, the cheque
// picture behind the fields and the header strip above the window.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "chequewindow/bankmenu.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/settingkeys.h"
#include "chequewindow/twipsgeometry.h"
#include "core/session.h"
#include "data/chequeimage.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"

namespace keys = pv::cheque::keys;

void frmMain::admenu(bool sayFailure)
{
    for (auto it = bankname.begin(); it != bankname.end();) {
        if (it.key() >= 2) {
            sssss->removeAction(it.value());
            // The item may be the one whose click is being handled.
            it.value()->deleteLater();
            it = bankname.erase(it);
        } else {
            ++it;
        }
    }
    QString error;
    const auto labels = pv::cheque::bankMenuAccounts(pv::db::mainCon(), pv::session().curCompAutokey, &error);
    if (!labels) {
        // The window stays usable with an empty bank menu.
        if (sayFailure)
            pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    int index = 2;
    for (const QString& label : *labels) {
        QAction* item = new QAction(label, sssss);
        item->setObjectName(QStringLiteral("bankname"));
        pv::setControlIndex(item, index);
        sssss->addAction(item);
        bankname.insert(index++, item);
    }
}

void frmMain::getBank()
{
    const QString remembered = keys::companyAccount(pv::session().curCompAutokey).read();
    if (remembered.isEmpty()) {
        if (bankname.contains(2))
            bankname_Click(2);
        return;
    }
    // Every item whose caption matches is selected; the loop does not stop.
    const QList<int> indexes = bankname.keys();
    for (int i : indexes)
        if (i >= 2 && bankname.contains(i) && bankname.value(i)->text() == remembered)
            bankname_Click(i);
}

void frmMain::bankname_Click(int index)
{
    if (index != 0 && !bankname.contains(index)) {
        clearForAccount();
        return;
    }
    // The account chosen, taken before anything can rebuild the menu: the
    // store that ends a design rebuilds it, and a first design moves the
    // items that sort after its account.
    const QString label = index != 0 ? bankname.value(index)->text() : QString();
    // Another account while designing: the design is ended first and stored
    // for the account being designed. When it cannot end (its starting
    // number is refused, the store failed), the choice is refused too, so
    // that one account's layout is never lost or stored as another's.
    if (index != 0 && designing) {
        newbank_Click();
        if (designing)
            return;
    }
    std::optional<qint64> key;   // none: the menu's placeholder, the fields stay
    if (index != 0) {
        bool ok = true;
        key = pv::getAccAutokey(label, &ok);
        if (!ok) {
            clearForAccount();
            pv::dlg::msgBox(pv::db::mainCon().lastErrorInWords(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical,
                            this);
            return;
        }
    }
    // An account that could not be loaded is not the one remembered.
    if (const std::optional<QString> why = showAccount(key)) {
        pv::dlg::msgBox(*why, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return;
    }
    if (key)
        keys::companyAccount(pv::session().curCompAutokey).write(label);
}

void frmMain::clearForAccount()
{
    pv::session().showChequeImage = pv::cheque::showChequeImageSetting();
    Text2->clear();
    Text6->clear();
    Text1->clear();
    Text3->clear();
}

std::optional<QString> frmMain::showAccount(std::optional<qint64> accAutokey, bool* noSettings)
{
    clearForAccount();
    if (accAutokey) {
        // The design and the settings are one account's, read whole before
        // any of them is shown: another account's places, fonts or currency
        // never stay on the fields under this one.
        QString why;
        const std::optional<LoadedDesign> design = readDesignOf(*accAutokey, &why);
        std::optional<pv::cheque::AccountSettings> settings;
        if (!design || !readSettingsOf(*accAutokey, &settings, &why)) {
            paintChequeImage();
            return why;
        }
        // A caller that refuses an account without settings is told before
        // anything is shown: the window keeps its account, whole.
        if (noSettings && !settings) {
            *noSettings = true;
            paintChequeImage();
            return std::nullopt;
        }
        applyDesign(*accAutokey, *design);
        applySettings(*accAutokey, settings);
        setFormFont();
        setpos();
    }
    paintChequeImage();
    return std::nullopt;
}

void frmMain::paintChequeImage()
{
    background_ = QPixmap();
    update();
    if (!pv::session().showChequeImage) {
        disbCap(false);
        return;
    }
    // The scanned cheque carries the bank's own captions.
    disbCap(true);
    if (MBankauto == 0)
        return;
    // From here a failing step leaves the background plain.
    const QString file = pv::getChequeImage(MBankauto);
    Image7->setPixmap(file.isEmpty() ? QPixmap() : QPixmap(file));
    if (frame_->isMinimized() || Image7->pixmap().isNull())
        return;
    background_ = Image7->pixmap().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void frmMain::showFoil(std::optional<QString> caption)
{
    pv::SessionState& s = pv::session();
    frmFoil& strip = pv::form<frmFoil>();
    if (frame_ && strip.parentWidget() != frame_)
        strip.setParent(frame_);
    // Directly above the cheque: the cheque's left, 1200 twips high, 20
    // twips narrower than the cheque.
    pv::cheque::setTwips(&strip, pv::cheque::leftTwips(this), pv::cheque::topTwips(this) - 1200,
                         pv::cheque::widthTwips(this) - 20, 1200);
    strip.show();
    layoutFrame();

    // The title of the account shown, read anew unless the load read it: a
    // failed read leaves the title and the copies as the load set them.
    if (!caption) {
        bool ok = true;
        caption = pv::getAccCaption(Label6->text(), &ok);
        if (!ok)
            return;
    }
    s.printCopies = 1;
    const QString title = QStringLiteral("  ") + *caption;
    strip.Label1->setText(title);
    strip.Label3->setText(title);
    strip.Label3->adjustSize();
    QPalette p = strip.Label1->palette();
    p.setColor(QPalette::Window, Label17->palette().color(QPalette::Window));
    strip.Label1->setPalette(p);
    strip.txtNo->setText(keys::printCopies(title).read());
    s.printCopies = pv::cheque::settingNumber(strip.txtNo->text());
}
