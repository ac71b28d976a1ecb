// The settings dialog's "Save" and the steps of the account's two pictures.
//
// The logo travels as a file: the one chosen is copied into the logo folder
// by "Save", and the settings row only says "Yes" or "No". The cheque picture
// travels as data: choosing it stores the whole file in tblimg at once, and
// Del removes it at once (after a question); "Save" then sets the design's
// picture flag. Either flag changes only when the user changed its picture.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include "chequewindow/settingkeys.h"
#include "core/helpers.h"
#include "data/connection.h"
#include "designs/accountpictures.h"
#include "designs/frmSettings.h"
#include "designs/settingsrow.h"
#include "designs/settingsvalues.h"
#include "platform/db.h"
#include "platform/dialogs.h"

namespace keys = pv::cheque::keys;
using pv::designs::boxState;

// ---- The logo

void frmSettings::FrameCommand3_Click()
{
    const QString file = pv::dlg::provider().openFile(this, {}, {}, QStringLiteral("(*.jpg)"));
    if (file.isEmpty())
        return;
    const QPixmap logo(file);
    if (logo.isNull()) {
        pv::dlg::msgBox(lbl3->text() + QLatin1Char('\n') + QDir::toNativeSeparators(file), pv::dlg::Buttons::Ok, {},
                        pv::dlg::Icon::None, this);
        return;
    }
    txtLogo->setText(file);
    imglogo->setPixmap(logo);
    logoEdit_ = Edit::Chosen;
}

void frmSettings::txtLogo_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    if (keyCode != deleteKeyCode)
        return;
    txtLogo->setText(QStringLiteral("None"));
    imglogo->setPixmap(QPixmap());
    logoEdit_ = Edit::Cleared;
}

void frmSettings::addLogo()
{
    QString error;
    if (!pv::designs::copyFileReplacing(txtLogo->text(), pv::logoFile(accountKey_), &error))
        saveErrors_ << error;
}

// ---- The cheque picture

void frmSettings::FrameCommand4_Click()
{
    if (accountKey_ == 0) {
        pv::dlg::msgBox(QStringLiteral("Select a cheque first"), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    const QString file = pv::dlg::provider().openFile(this, {}, {},
                                                      QStringLiteral("(*.bmp;*.jpg;*.gif) (*.bmp *.jpg *.gif);;"
                                                                     "(*.All files) (*)"));
    if (file.isEmpty())
        return;
    if (storePicture(file))
        pictureEdit_ = Edit::Chosen;
}

bool frmSettings::storePicture(const QString& file)
{
    auto fail = [this](const QString& why) {
        pv::dlg::msgBox(lbl4->text() + QLatin1Char('\n') + why, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return false;
    };
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QDir::toNativeSeparators(file) + QStringLiteral(": ") + in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(QDir::toNativeSeparators(file) + QStringLiteral(": ") + in.errorString());
    // The login opens the picture database; when it could not, it is tried
    // once more here and says itself why it failed.
    pv::openImageDb();
    if (!pv::db::imgCon().isOpen())
        return false;
    QString error;
    if (!pv::designs::storeChequePicture(accountKey_, bytes, &error))
        return fail(error);
    return true;
}

void frmSettings::txtImg_KeyUp(int keyCode, Qt::KeyboardModifiers)
{
    if (keyCode != deleteKeyCode)
        return;
    if (accountKey_ == 0) {
        // No account: no stored picture to remove.
        txtImg->setText(QStringLiteral("None"));
        pictureEdit_ = Edit::Cleared;
        return;
    }
    if (!pv::dlg::ask(lbl1->text(), {}, pv::dlg::Icon::Question, this))
        return;
    deleteImg();
}

void frmSettings::deleteImg()
{
    if (accountKey_ == 0)
        return;
    pv::openImageDb();
    if (!pv::db::imgCon().isOpen())
        return;
    QString error;
    if (!pv::designs::removeChequePicture(accountKey_, &error)) {
        pv::dlg::msgBox(lbl5->text() + QLatin1Char('\n') + error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    txtImg->setText(QStringLiteral("None"));
    pictureEdit_ = Edit::Cleared;
}

void frmSettings::getImage(qint64 bname)
{
    if (const auto flag = pv::designs::designPictureFlag(bname))
        txtImg->setText(*flag);
}

void frmSettings::addImage(qint64 bname)
{
    QString error;
    const QString named = txtImg->text();
    // The copy is a convenience beside the stored picture: a named file that
    // is gone is reported, but fails nothing that "Save" stores, or the
    // dialog could never be saved for that account. Unless a picture was
    // chosen now, the design goes on naming its file.
    if (QDir::isAbsolutePath(named)
        && !pv::designs::copyFileReplacing(named, pv::designs::chequePictureCopy(bname), &error)) {
        saveNotices_ << error;
        if (pictureEdit_ != Edit::Chosen)
            return;
    }
    if (!pv::designs::setDesignPictureFlag(bname, QStringLiteral("Yes"), &error))
        saveErrors_ << error;
}

void frmSettings::remImage(qint64 bname)
{
    QString error;
    if (!pv::designs::setDesignPictureFlag(bname, QStringLiteral("No"), &error))
        saveErrors_ << error;
}

// ---- Save

void frmSettings::Command1_Click()
{
    saveErrors_.clear();
    saveNotices_.clear();
    auto store = [this](const pv::cheque::SettingKey& key, const QString& value) {
        if (!key.write(value))
            saveErrors_ << QStringLiteral("%1\\%2: %3").arg(key.section, key.key, value);
    };
    store(keys::custom(), boxState(chkCustom));
    store(keys::askPrinter(), boxState(Check5));

    if (rowLoaded_) {
        pv::designs::EditedSettings s;
        s.fontName = cmbFont->currentText();
        s.fontStyle = cmbSize->currentText();
        s.printer = cmbPrinter->currentText();
        s.decName = cmbDec->currentText();
        s.align = cmbAlign->currentText();
        s.ar1 = txtACurr->currentText();
        s.ar2 = txtADec->currentText();
        if (logoEdit_ == Edit::Chosen) {
            const int failed = int(saveErrors_.size());
            addLogo();
            // Without its file the account keeps the logo it had.
            if (saveErrors_.size() == failed)
                s.logo = QStringLiteral("Yes");
        } else if (logoEdit_ == Edit::Cleared) {
            s.logo = QStringLiteral("No");
        }
        s.lng = Option1->isChecked() ? QStringLiteral("E") : QStringLiteral("A");
        s.ar = cmbD->currentText();
        s.arr = txtAr2->text();
        s.symbol = txtSymb->text();
        s.curname = txtCurr->text();
        s.block = boxState(Check1);
        QString error;
        if (!pv::designs::writeEditedSettings(pv::db::mainCon(), accountKey_, s, &error))
            saveErrors_ << error;

        // A design that names its picture file keeps a copy of it; otherwise
        // the flag follows what the user did to the picture.
        if (QDir::isAbsolutePath(txtImg->text()) || pictureEdit_ == Edit::Chosen)
            addImage(accountKey_);
        else if (pictureEdit_ == Edit::Cleared)
            remImage(accountKey_);
    }

    store(keys::printer(), cmbPrinter->currentText());
    store(keys::printer1(), cmbPrinter1->currentText());
    store(keys::orientation(), cmbOrient->currentText());
    store(keys::blockSymbol(), txtSymb->text());
    store(keys::bar(), cmbBar->currentText());
    store(keys::payeeTwoLines(accountKey_), boxState(chk2Line));
    store(keys::payeeLineHeight(accountKey_), txtHeight->text());
    store(keys::caps(), boxState(chkCap));

    if (!saveErrors_.isEmpty()) {
        // The dialog stays open with what was typed, so the user can try again.
        pv::dlg::msgBox(pv::db::notDoneBecause(lbl2->text() + QLatin1Char('\n'), saveErrors_.join(QLatin1Char('\n'))),
                        pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Exclamation, this);
        return;
    }
    if (!saveNotices_.isEmpty())
        pv::dlg::msgBox(lbl7->text() + QLatin1Char('\n') + saveNotices_.join(QLatin1Char('\n')), pv::dlg::Buttons::Ok,
                        {}, pv::dlg::Icon::Exclamation, this);
    close();
}
