// The layout designer: entering and leaving it, the placeholders, the
// rulers, the grab handles, picking fields up, moving, resizing and nudging
// them, and their font sizes.
//
// Whether the designer is active is one flag, session().designMode, which
// the window reads as `designing`; the caption of the "New Cheque Design"
// entry follows it.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRubberBand>
#include <QSizeGrip>

#include "chequewindow/designgeometry.h"
#include "chequewindow/designrecord.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/menuwindows.h"
#include "chequewindow/frmR1.h"
#include "chequewindow/frmR2.h"
#include "chequewindow/frmSize.h"
#include "chequewindow/twipsgeometry.h"
#include "core/helpers.h"
#include "core/session.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/ruler.h"

using pv::cheque::setTwips;
using pv::cheque::twipsOf;

namespace {

// Routes the mouse and key events of the window, its field boxes and its
// grab handles to the designer's handlers.
class DesignerEvents : public QObject {
public:
    explicit DesignerEvents(frmMain* w) : QObject(w), w_(w) {}

protected:
    // Returning true consumes the event. Presses go through press(). Moves, releases and
    // deactivation count only when the window itself is watched, because during a drag the window
    // holds the mouse grab.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return press(watched, static_cast<QMouseEvent*>(e));
        case QEvent::MouseMove:
            if (watched == w_) {
                auto* m = static_cast<QMouseEvent*>(e);
                w_->Form_MouseMove(m->position().toPoint(), m->globalPosition().toPoint());
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (watched == w_)
                w_->Form_MouseUp(static_cast<QMouseEvent*>(e)->button());
            return false;
        // If the window loses activation in the middle of a drag, the drag is abandoned and the
        // field stays where it was, so no grab or band is left behind.
        case QEvent::WindowDeactivate:
            if (watched == w_)
                w_->abandonDrag();
            return false;
        case QEvent::KeyPress:
            if (QWidget* box = w_->designerBox(watched))
                w_->field_KeyDown(box, static_cast<QKeyEvent*>(e)->key());
            return false;   // the key still reaches the box
        default:
            return false;
        }
    }

private:
    // The order matters: designer boxes first, then grab handles, then disabled descendants, and
    // only then the window's own surface. Returns true when the press is consumed.
    bool press(QObject* watched, QMouseEvent* m)
    {
        const QPoint global = m->globalPosition().toPoint();
        // Several-line boxes take the mouse on their viewport; what they
        // pass on to the box itself has been seen there.
        if (QWidget* box = w_->designerBox(watched))
            return qobject_cast<QPlainTextEdit*>(watched) ? false : w_->field_MouseDown(box, m->button(), global);
        // The handle's index in picHandle tells the resize which edge or corner it follows.
        const int handle = w_->picHandle.indexOf(qobject_cast<QFrame*>(watched));
        if (handle >= 0) {
            w_->picHandle_MouseDown(handle, m->button());
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // The position is mapped from the disabled control into window coordinates, because
        // Form_MouseDown hit-tests in window coordinates.
        if (widget && widget != w_ && !widget->isEnabled() && w_->isAncestorOf(widget)) {
            // Disabled buttons swallow their presses here; the window takes
            // them, as it takes every press on a disabled control.
            w_->Form_MouseDown(m->button(), widget->mapTo(w_, m->position().toPoint()), global);
            return true;
        }
        if (watched != w_)
            return false;
        // A press that reaches the window: on its own surface, or passed on
        // by a disabled control. Presses that a picture, a label or the
        // bottom bar let through belong to them.
        const QPoint pos = m->position().toPoint();
        QWidget* hit = w_->childAt(pos);
        if (hit == w_->Image3) {
            w_->Image3_MouseDown(m->button());
            return true;
        }
        if (hit == w_->Label17) {
            w_->Label17_MouseDown(m->button());
            return true;
        }
        // A control counts as disabled if it, or any parent up to the window, is disabled; an
        // enabled label inside a disabled frame therefore counts as disabled.
        bool disabled = false;
        for (QWidget* c = hit; c && c != w_; c = c->parentWidget())
            disabled = disabled || !c->isEnabled();
        // An enabled control under the press let it through on purpose, so returning false leaves
        // the press to that control.
        if (hit && !disabled)
            return false;
        w_->Form_MouseDown(m->button(), pos, global);
        return true;
    }

    frmMain* w_;
};

// The column of tblBankDetails that a box's font size is stored in; empty
// for the boxes that take no font size.
QString fontColumnOf(const frmMain& w, const QWidget* box)
{
    // Only Text1 to Text5 have a column. Text6, aptxt and txtLogo fall through to the empty
    // string, which field_MouseDown reads as "no font size dialog".
    if (box == w.Text1)
        return QStringLiteral("fontamount");
    if (box == w.Text2)
        return QStringLiteral("fontfigurs");
    if (box == w.Text3)
        return QStringLiteral("fontRef");
    if (box == w.Text4)
        return QStringLiteral("fontDate");
    if (box == w.Text5)
        return QStringLiteral("fontPay");
    return {};
}

} // namespace

// ---------------------------------------------------------------- the command

void frmMain::newbank_Click()
{
    // setSizingFrame follows the resulting state. If entering is cancelled, designing stays false
    // and the grip stays hidden. If leaving is refused, designing stays true and the grip stays.
    if (!designing)
        enterDesigner();
    else
        leaveDesigner();
    setSizingFrame(designing);
}

void frmMain::enterDesigner()
{
    // 0 means no account was picked, and nothing changes.
    const qint64 picked = pv::cheque::pickAccount(this);
    if (picked == 0)
        return;

    // A design that could not be read is no account without a design: the
    // designer would start from, and store, another account's layout.
    const auto refuse = [this](const QString& why) {
        pv::dlg::msgBox(why, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
    };
    QString error;
    // An empty optional means the read failed and error holds the reason; otherwise it says
    // whether the account has a stored design.
    const std::optional<bool> has = pv::cheque::hasDesign(pv::db::mainCon(), picked, &error);
    if (!has)
        return refuse(error);
    bool ok = true;
    // ok is false on a failed read, and the message then comes from the main connection.
    const QString label = pv::getAccBank(picked, &ok);
    if (!ok)
        return refuse(pv::db::mainCon().lastErrorInWords());
    if (*has) {
        // getBankDet returns a reason only when loading the stored design fails; the placeholders
        // then stay as they are.
        if (const std::optional<QString> why = getBankDet(picked))
            return refuse(*why);
    } else {
        // An account with no design starts with six zeros, which leaveDesigner requires the user
        // to replace with a valid starting number.
        txtCno->setText(QStringLiteral("000000"));
    }
    // The account is recorded only after every read has succeeded, so a refusal leaves the
    // previous account in place. Font sizes gathered for a first design start empty.
    MBankauto = picked;
    designFonts_.clear();
    if (pv::Forms::isLoaded<frmFoil>())
        pv::form<frmFoil>().hide();

    pv::cheque::setRulerSurface(this, frame_);
    frmR1& horizontal = pv::form<frmR1>();
    horizontal.show();
    horizontal.raise();
    frmR2& vertical = pv::form<frmR2>();
    vertical.raise();
    // Both rulers sit 400 twips left of and above the window, and stretch 400 twips further than
    // it. A window at Left 1000, Top 2000 puts them at (600, 1600).
    horizontal.Move(Left() - 400, Top() - 400);
    vertical.Move(Left() - 400, Top() - 400);
    horizontal.setWidthTwips(Width() + 400);
    vertical.setHeightTwips(Height() + 400);

    // Besides suppressing context menus, the four buttons are disabled; the filter then passes
    // presses on them to Form_MouseDown, so they can be picked up too.
    makereadOnly();
    for (QPushButton* b : {Command1, Command3, Command2, Command5})
        b->setEnabled(false);
    Label6->setText(label);

    // Each entry control is replaced by a placeholder at its geometry: Text5 for Combo1, Text4 for
    // dt, aptxt for Image3. aptxt takes only Image3's position and keeps its own size.
    // leaveDesigner copies these back the other way.
    dt->hide();
    Combo1->hide();
    Text5->show();
    Text4->show();
    Image3->hide();
    aptxt->show();
    setTwips(Text5, twipsOf(Combo1));
    setTwips(Text4, twipsOf(dt));
    setTwips(aptxt, pv::cheque::leftTwips(Image3), pv::cheque::topTwips(Image3));

    // Captions make each placeholder identifiable while it is moved.
    Text1->setText(QStringLiteral("Amount in Digit"));
    Text2->setText(QStringLiteral("Line1"));
    Text6->setPlainText(QStringLiteral("Line2"));
    Text4->setText(QStringLiteral("Date"));
    Text3->setPlainText(QStringLiteral("Ref"));
    Text5->setText(QStringLiteral("Pay Against"));
    txtLogo->show();

    // Set last, because every handler gates on designing, and a refused entry must leave it false.
    designing = true;
    lineSep->hide();
    // Tracking delivers moves with no button held, so the ruler pointers follow the mouse.
    setMouseTracking(true);
    newbank->setText(cap1->text());
}

void frmMain::leaveDesigner()
{
    // Checked before anything is stored; a refusal leaves the designer fully open.
    if (!pv::cheque::isStartingNumber(txtCno->text())) {
        pv::dlg::msgBox(QStringLiteral("Enter the starting cheque no\r\nThe number should be 6 digits"),
                        pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    // Stored first, from the placeholders: a store that fails (a locked or
    // lost database) leaves the designer open with the layout as it is, so
    // that nothing loads another design over it.
    if (!saveLayout())
        return;
    pv::Forms::unload<frmR1>();
    for (QPushButton* b : {Command1, Command3, Command2, Command5})
        b->setEnabled(true);
    makeEdit();
    designing = false;

    // dt takes all of Text4's geometry, Combo1 takes Text5's left, top and width but keeps its
    // height, and Image3 takes only aptxt's position.
    setTwips(dt, twipsOf(Text4));
    setTwips(Combo1, pv::cheque::leftTwips(Text5), pv::cheque::topTwips(Text5), pv::cheque::widthTwips(Text5));
    setTwips(Image3, pv::cheque::leftTwips(aptxt), pv::cheque::topTwips(aptxt));
    Image3->show();
    Text5->hide();
    aptxt->hide();
    Text4->hide();
    Combo1->show();
    txtLogo->hide();
    dt->show();

    // Clears the placeholder captions so they don't remain as entry text.
    Text1->clear();
    Text2->clear();
    Text6->clear();
    Text4->clear();
    Text3->clear();
    Text5->clear();

    designFonts_.clear();
    setpos();
    // Hides the handles and ends any drag still under way, before mouse tracking is turned off.
    clearSelection();
    setMouseTracking(false);
    newbank->setText(cap->text());
    showFoil();
}

// The grip is created once, lazily, and anchored to the bottom-right corner; in an 800×600 window
// a 16×16 grip sits at (784, 584).
void frmMain::setSizingFrame(bool sizing)
{
    if (!sizingGrip_) {
        sizingGrip_ = new QSizeGrip(this);
        sizingGrip_->setObjectName(QStringLiteral("sizingGrip"));
        sizingGrip_->hide();
    }
    sizingGrip_->setVisible(sizing);
    if (sizing) {
        sizingGrip_->move(width() - sizingGrip_->width(), height() - sizingGrip_->height());
        sizingGrip_->raise();
    }
}

// Keeps the grip in the corner and the rulers matched to the window. The horizontal ruler keeps
// its own Left and follows only Top; the vertical one keeps its Top and follows only Left.
void frmMain::followRulers()
{
    if (sizingGrip_ && sizingGrip_->isVisible())
        sizingGrip_->move(width() - sizingGrip_->width(), height() - sizingGrip_->height());
    if (!pv::Forms::isLoaded<frmR1>())
        return;
    frmR1& horizontal = pv::form<frmR1>();
    horizontal.setWidthTwips(Width() + 400);
    horizontal.Move(horizontal.Left(), Top() - 400);
    frmR2& vertical = pv::form<frmR2>();
    vertical.setHeightTwips(Height() + 400);
    vertical.Move(Left() - 400, vertical.Top());
}

// ---------------------------------------------------------------- the boxes

QWidget* frmMain::designerBox(QObject* o) const
{
    // The viewport of Text3 or Text6 maps to its box; any other object gives nullptr, which the
    // filter takes as "not a designer box".
    for (QWidget* box : designerBoxes())
        if (o == box)
            return box;
    // Several-line boxes take the mouse on their viewport.
    for (QPlainTextEdit* box : {Text3, Text6})
        if (o == box->viewport())
            return box;
    return nullptr;
}

QVector<QWidget*> frmMain::designerBoxes() const
{
    // These eight boxes get the filter in initHandles and are the ones designerBox recognises.
    return {Text1, Text2, Text3, Text4, Text5, Text6, aptxt, txtLogo};
}

void frmMain::makereadOnly()
{
    for (QWidget* box : {static_cast<QWidget*>(aptxt), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2),
                         static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5),
                         static_cast<QWidget*>(Text6)})
        pv::setContextMenuSuppressed(box, true);
    contextMenusSuppressed_ = true;
}

// contextMenusSuppressed_ makes this a no-op unless makereadOnly ran first, so calling it twice is
// harmless.
void frmMain::makeEdit()
{
    if (!contextMenusSuppressed_)
        return;
    for (QWidget* box : {static_cast<QWidget*>(aptxt), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2),
                         static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5),
                         static_cast<QWidget*>(Text6)})
        pv::setContextMenuSuppressed(box, false);
    contextMenusSuppressed_ = false;
}

// Returns true only for a left press in design mode, which selects the box and starts a move. Any
// other press resets the cursor and returns false, so the box still sees it.
bool frmMain::field_MouseDown(QWidget* box, Qt::MouseButton button, QPoint global)
{
    if (button == Qt::LeftButton && designing) {
        box->setCursor(Qt::ArrowCursor);
        box->setFocus(Qt::MouseFocusReason);
        beginMove(box, global);
        return true;
    }
    box->unsetCursor();
    const QString column = fontColumnOf(*this, box);
    if (button != Qt::RightButton || !designing || column.isEmpty())
        return false;
    // The dialog is modal; its choice comes back through session().pickedFontSize, where 0 means
    // nothing was chosen.
    pv::form<frmSize>().showModal(this);
    const int points = pv::session().pickedFontSize;
    if (points == 0)
        return false;
    // A design stored for the first time takes the sizes chosen before.
    if (pv::cheque::hasDesign(pv::db::mainCon(), MBankauto) == std::optional<bool>(false))
        designFonts_.insert(column, points);
    else
        upDate(column, QString::number(points));
    return false;
}

void frmMain::field_KeyDown(QWidget* box, int key)
{
    // Runs for every key press in design mode; the filter still lets the key reach the box.
    if (designing)
        pv::cheque::nudge(box, key);
}

// ---------------------------------------------------------------- the hand

void frmMain::initHandles()
{
    // The first handle is the model. Without it no handles are made and no filter is installed.
    // designerEvents_ guards the one-time setup, so later calls only rebuild and restyle the
    // handles.
    QFrame* model = picHandle.value(0);
    if (!model)
        return;
    if (!designerEvents_) {
        designerEvents_ = new DesignerEvents(this);
        installEventFilter(designerEvents_);
        for (QWidget* box : designerBoxes())
            box->installEventFilter(designerEvents_);
        Text3->viewport()->installEventFilter(designerEvents_);
        Text6->viewport()->installEventFilter(designerEvents_);
        for (QPushButton* b : {Command1, Command3, Command2, Command5})
            b->installEventFilter(designerEvents_);
        dragBand_ = new QRubberBand(QRubberBand::Rectangle, this);
        dragBand_->setObjectName(QStringLiteral("dragBand"));
    }
    // Missing handles are created as hidden QFrames that share the model's object name and carry
    // their index, up to handleCount.
    picHandle.resize(pv::cheque::handleCount);
    for (int i = 0; i < pv::cheque::handleCount; ++i) {
        QFrame* h = picHandle[i];
        if (!h) {
            h = new QFrame(this);
            h->setObjectName(model->objectName());
            pv::setControlIndex(h, i);
            h->hide();
            picHandle[i] = h;
        }
        QPalette p = h->palette();
        p.setColor(QPalette::Window, QColor(64, 64, 64));
        h->setPalette(p);
        h->setAutoFillBackground(true);
        // Only the size is set, handleSizePx pixels square converted to twips; the position is
        // left for placeHandles.
        setTwips(h, std::nullopt, std::nullopt, pv::cheque::handleSizePx * pv::twipsPerPixel,
                 pv::cheque::handleSizePx * pv::twipsPerPixel);
        h->raise();
        h->setCursor(pv::cheque::handleCursor(i));
        h->installEventFilter(designerEvents_);
    }
    selectedField_ = nullptr;
}

// Handles are repositioned only when a field is selected and they are to be shown; handlePlaces
// lays them out around drag_.rect() using the first handle's size. Visibility is applied to all of
// them either way.
void frmMain::placeHandles(bool visible)
{
    if (selectedField_ && visible) {
        const auto places = pv::cheque::handlePlaces(drag_.rect(), pv::cheque::widthTwips(picHandle[0]),
                                                     pv::cheque::heightTwips(picHandle[0]));
        for (int i = 0; i < pv::cheque::handleCount; ++i)
            setTwips(picHandle[i], places[i].x(), places[i].y());
    }
    for (QFrame* h : picHandle) {
        h->setVisible(visible);
        if (visible)
            h->raise();
    }
}

void frmMain::clearSelection()
{
    selectedField_ = nullptr;
    placeHandles(false);
    endDrag();
}

// Handles are hidden for the move. The pointer is confined to the window before drag_ records it
// as the starting point.
void frmMain::beginMove(QWidget* control, QPoint global)
{
    placeHandles(false);
    selectedField_ = control;
    drag_.beginMove(control, confinePointer(global));
    startDrag();
}

// Any button on a handle starts a resize, but only once a field is selected.
void frmMain::picHandle_MouseDown(int index, Qt::MouseButton button)
{
    (void)button;
    if (!selectedField_)
        return;
    drag_.beginResize(selectedField_, index);
    placeHandles(false);
    startDrag();
}

// The band is drawn before the grab. The grab is taken from any widget that holds it, so the
// window receives every move and the release while the drag lasts.
void frmMain::startDrag()
{
    toggleDragRect();
    // The window takes the mouse until the left button is released.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    grabMouse();
}

void frmMain::endDrag()
{
    // cancel returns drag_ to None. The grab is released only if the window holds it, so another
    // widget's grab is left alone.
    drag_.cancel();
    if (dragBand_)
        dragBand_->hide();
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void frmMain::toggleDragRect()
{
    if (!dragBand_)
        return;
    if (drag_.mode() == pv::cheque::FieldDrag::None) {
        dragBand_->hide();
        return;
    }
    // drag_.rect() is in screen coordinates. A window at global (100, 50) and a rect at (300, 200)
    // put the band at (200, 150).
    const QRect onScreen = drag_.rect().toQRect();
    dragBand_->setGeometry(QRect(mapFromGlobal(onScreen.topLeft()), onScreen.size()));
    dragBand_->show();
    dragBand_->raise();
}

QPoint frmMain::confinePointer(QPoint global) const
{
    // Keeps drags inside the window's own screen rectangle.
    return pv::cheque::confine(global, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void frmMain::Form_MouseDown(Qt::MouseButton button, QPoint pos, QPoint global)
{
    // A right press opens the window's popup, design mode or not.
    if (button == Qt::RightButton) {
        popupFromWindow();
        return;
    }
    if (button != Qt::LeftButton || !designing)
        return;
    // The controls under the press, the one in front first; labels,
    // pictures and the handles are never picked up.
    QVector<QWidget*> candidates;
    const QObjectList kids = children();
    // Children are walked in reverse so that later, front-most children are tried first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* c = qobject_cast<QWidget*>(*it);
        if (!c || c->isHidden() || qobject_cast<QLabel*>(c) || qobject_cast<QRubberBand*>(c) ||
            qobject_cast<QSizeGrip*>(c) || picHandle.contains(qobject_cast<QFrame*>(c)))
            continue;
        candidates << c;
    }
    // fieldAt hit-tests in twips and returns an index into candidates, or a negative value on a
    // miss; a miss deselects without ending any drag.
    const int found = pv::cheque::fieldAt(candidates, pv::pxToTwips(pos.x()), pv::pxToTwips(pos.y()));
    if (found >= 0) {
        beginMove(candidates[found], global);
        return;
    }
    selectedField_ = nullptr;
    placeHandles(false);
}

void frmMain::Form_MouseMove(QPoint pos, QPoint global)
{
    if (designing && pv::Forms::isLoaded<frmR1>()) {
        // The ruler pointers follow the mouse in twips before any drag is updated.
        pv::form<frmR1>().HRuler->setPointer(pv::pxToTwips(pos.x()));
        pv::form<frmR2>().Vruler->setPointer(pv::pxToTwips(pos.y()));
    }
    if (drag_.mode() == pv::cheque::FieldDrag::None)
        return;
    drag_.follow(confinePointer(global));
    toggleDragRect();
}

void frmMain::Form_MouseUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton || drag_.mode() == pv::cheque::FieldDrag::None)
        return;
    if (selectedField_)
        drag_.drop(selectedField_);
    // Handles are placed from drag_.rect() before endDrag cancels the drag, because after the
    // cancel that rectangle no longer describes the dropped field.
    placeHandles(true);
    endDrag();
}

void frmMain::abandonDrag()
{
    if (drag_.mode() == pv::cheque::FieldDrag::None)
        return;
    endDrag();
    // The field is reselected in drag_ before handles are placed, because placeHandles reads its
    // rectangle from drag_ and the field was never moved.
    if (selectedField_) {
        drag_.select(selectedField_);
        placeHandles(true);
    }
}

void frmMain::Image3_MouseDown(Qt::MouseButton button)
{
    // A right press enables ext and opens the bank menu; Label17 behaves the same way.
    if (button != Qt::RightButton)
        return;
    ext->setEnabled(true);
    PopupMenu(bank);
}

void frmMain::Label17_MouseDown(Qt::MouseButton button)
{
    Image3_MouseDown(button);
}
