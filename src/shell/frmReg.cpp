/*
 * Builds the fixed-size About dialog: a group box with the program icon and four detail lines, and
 * a bottom strip with an Ok button. Form_Load centres, themes and translates the dialog. A left
 * click on the web address label, caught in eventFilter, opens the maker's site.
 */
#include "shell/frmReg.h"

#include <QMouseEvent>
#include <QPixmap>

#include "core/cancelbutton.h"
#include "core/config.h"
#include "core/lang.h"
#include "core/product.h"
#include "core/session.h"
#include "core/theme.h"
#include "platform/fonts.h"

using pv::twipsRect;

namespace pv::maker {
// These are fixed strings shown in the detail lines; site() is used only by the link.
QString name() { return QStringLiteral("Plumavex Software"); }
QString telephone() { return QStringLiteral("+1 555 0100"); }
QString email() { return QStringLiteral("support@plumavex.example"); }
QString site() { return QStringLiteral("https://www.plumavex.example/"); }
} // namespace pv::maker

frmReg::frmReg() : pv::Window(QStringLiteral("frmReg"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("About Plumavex..."));
    setFixedSize(twipsRect(0, 0, 5340, 2310).size());
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));
    const QFont small = pv::fonts::makeFont(QStringLiteral("Tahoma"), 6.75);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 60, 5100, 1575));

    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFrameShape(QFrame::Box);
    Image2->setGeometry(twipsRect(120, 240, 870, 540));
    Image2->setAlignment(Qt::AlignCenter);
    // A missing or unreadable icon gives a null pixmap and leaves the box empty. Otherwise the
    // icon is scaled to fit inside the box's frame, keeping its proportions.
    const QPixmap icon(pv::programFolder() + QStringLiteral("/Pictures/icon.png"));
    if (!icon.isNull())
        Image2->setPixmap(icon.scaled(Image2->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // Each detail line is a label 3780 twips wide at the given top, in the smaller 6.75-point
    // font. Successive lines sit 300 twips apart.
    auto detail = [&](const char* name, const QString& text, int top) {
        auto* l = new QLabel(text, Frame1);
        l->setObjectName(QLatin1String(name));
        l->setFont(small);
        l->setGeometry(twipsRect(1200, top, 3780, 255));
        return l;
    };
    Label1 = detail("Label1", QStringLiteral("Developed By : ") + pv::maker::name(), 240);
    Label5 = detail("Label5", QStringLiteral("Contact : ") + pv::maker::telephone(), 540);
    Label6 = detail("Label6", pv::maker::email(), 840);
    Label8 = detail("Label8", pv::productWebAddress(), 1140);
    QFont link = small;
    link.setUnderline(true);
    Label8->setFont(link);
    Label8->setStyleSheet(QStringLiteral("QLabel { color: #000080; }"));
    Label8->setCursor(Qt::PointingHandCursor);
    // adjustSize shrinks the label to fit its text, so the pointing cursor and clicks cover only
    // the address, not the whole 3780-twip line.
    Label8->adjustSize();
    Label8->installEventFilter(this);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(twipsRect(0, 1695, 5340, 615));
    Image1 = new QFrame(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::HLine);
    Image1->setGeometry(twipsRect(0, 0, 5340, 30));
    Command1 = new QPushButton(QStringLiteral("&Ok"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(3960, 120, 1215, 375));
    connect(Command1, &QPushButton::clicked, this, &frmReg::Command1_Click);
    // Command1 serves as both the Ok button and the cancel button, and all it does is close the
    // window.
    pv::setCancelButton(this, Command1);
}

void frmReg::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // The label is sized again because applyLanguage may change its text and therefore its width.
    Label8->adjustSize();
}

bool frmReg::eventFilter(QObject* watched, QEvent* e)
{
    // Only a left-button release on the link is consumed; every other event goes to the base
    // filter.
    if (watched == Label8 && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Label8_Click();
        return true;
    }
    return pv::Window::eventFilter(watched, e);
}

void frmReg::Command1_Click()
{
    close();
}

void frmReg::Label8_Click()
{
    pv::getURL(pv::maker::site(), this);
}
