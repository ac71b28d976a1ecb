/*
 * Builds the fixed-size "Type of Cheque Feeding" help window: five word-wrapped labels stacked
 * down the window, one per feed mode in the order of the modes array, and a Close button that
 * closes it. The window's language and theme are applied when it loads, not when it is built.
 */
#include "designs/frmOrientHelp.h"

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "platform/fonts.h"

frmOrientHelp::frmOrientHelp() : Window(QStringLiteral("frmOrientHelp"))
{
    setWindowTitle(QStringLiteral("Type of Cheque Feeding"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(pv::twipsToPx(6000), pv::twipsToPx(4080));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    const QString modes[5] = {
        QStringLiteral("Portrait: the cheque is printed upright as one picture, from the top left corner of the "
                       "page."),
        QStringLiteral("Landscape Center: the page is turned; the cheque lies at its right edge, near the middle "
                       "(most laser printers)."),
        QStringLiteral("Ex-Landscape Center: the page is turned; the cheque lies at its left edge, in the middle."),
        QStringLiteral("Landscape: the page is turned; the cheque lies at its left edge, at the bottom (many inkjet "
                       "printers)."),
        QStringLiteral("Ex-Landscape: the page is turned; the cheque lies at its right edge, at the top."),
    };
    // Each label is 600 twips high on a 660-twip pitch, leaving 60 twips between labels; the fifth
    // (i = 4) starts at 180 + 2640 = 2820 and ends at 3420, above the Close button at 3540.
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(modes[i], this);
        l->setObjectName(QStringLiteral("Label1"));
        // All five labels share the object name Label1 and are told apart only by this control
        // index, 0 to 4.
        pv::setControlIndex(l, i);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setGeometry(pv::twipsRect(240, 180 + 660 * i, 5520, 600));
        Label1[i] = l;
    }
    Command1 = new QPushButton(QStringLiteral("Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(pv::twipsRect(4440, 3540, 1320, 375));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmOrientHelp::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::applyTheme(*this, nullptr, pv::session().curTheme);
}

void frmOrientHelp::Command1_Click()
{
    close();
}
