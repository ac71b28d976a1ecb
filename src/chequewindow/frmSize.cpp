/*
 * Builds the fixed-size "Select Font Size" dialog with twips geometry and fills its list with
 * whole point sizes. Loading the dialog resets the session's pickedFontSize to 0 and fills the
 * list with nothing chosen. Ok writes the chosen size, or 0 when none is chosen, and closes the
 * dialog.
 */
#include "chequewindow/frmSize.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "chequewindow/twipsgeometry.h"
#include "core/lang.h"
#include "core/session.h"
#include "platform/fonts.h"

namespace {

template <class W>
W* place(W* w, const char* name, double left, double top, double width, double height)
{
    w->setObjectName(QString::fromLatin1(name));
    pv::cheque::setTwips(w, left, top, width, height);
    return w;
}

} // namespace

frmSize::frmSize() : Window(QStringLiteral("frmSize"))
{
    setWindowTitle(QStringLiteral("Select Font Size"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The fixed 3615 × 1095-twip size is converted to pixels.
    setFixedSize(pv::twipsToPx(3615), pv::twipsToPx(1095));
    pv::setBackgroundColor(this, Qt::white);

    Label1 = place(new QLabel(QStringLiteral("Select Size"), this), "Label1", 240, 240, 1095, 255);
    Label1->setFont(pv::fonts::makeFont(QStringLiteral("Arial"), 8.25, true));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    cmbSize = place(new QComboBox(this), "cmbSize", 1440, 120, 735, 315);
    cmbSize->setEditable(false);
    Command1 = place(new QPushButton(QStringLiteral("Ok"), this), "Command1", 2280, 120, 1215, 325);
    Command1->setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 6.75));
    pv::setBackgroundColor(Command1, Qt::white);
    Label2 = place(new QLabel(this), "Label2", 0, 720, 3615, 375);
    pv::setBackgroundColor(Label2, QColor(133, 205, 142));

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmSize::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // Reset before any choice, so closing the dialog without Ok leaves 0.
    pv::session().pickedFontSize = 0;
    addSize();
}

void frmSize::addSize()
{
    // The list holds 19 whole sizes, 6 to 24 points; each call to addSize appends them again.
    for (int points = 6; points <= 24; ++points)
        cmbSize->addItem(QString::number(points));
    // Nothing is selected at first, so Ok with no pick hands back 0.
    cmbSize->setCurrentIndex(-1);
}

void frmSize::Command1_Click()
{
    pv::session().pickedFontSize = cmbSize->currentIndex() < 0 ? 0 : cmbSize->currentText().toInt();
    close();
}
