#include "core/controlhelpers.h"
#include "platform/grid.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSettings>
#include <QStringListModel>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "platform/settings.h"
#include "platform/window.h"

namespace pv {

namespace {

constexpr int keyBackspace = 8;
constexpr int keyEnter = 13;
constexpr int keyEscape = 27;

// The character code a key press carries, as the box is to see it: a
// letter held with Ctrl is its control character (Ctrl+V is 22), whatever
// text the platform attached to it; the platform's own cut, copy and paste
// keys (Shift+Insert and the like) count as control characters too. 0: a
// key without a character (arrows, Home, Delete), which keeps its own
// behaviour.
int typedCode(const QKeyEvent* k)
{
    constexpr int keyCut = 24;   // the control characters of Ctrl+X, Ctrl+C, Ctrl+V
    constexpr int keyCopy = 3;
    constexpr int keyPaste = 22;
    if (k->matches(QKeySequence::Paste))
        return keyPaste;
    if (k->matches(QKeySequence::Copy))
        return keyCopy;
    if (k->matches(QKeySequence::Cut))
        return keyCut;
    const Qt::KeyboardModifiers held = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ControlModifier && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z)
        return k->key() - Qt::Key_A + 1;
    if (held != Qt::NoModifier)
        return 0;
    const QString text = k->text();
    return text.isEmpty() ? 0 : text[0].unicode();
}

class TypeAheadFilter : public QObject {
public:
    TypeAheadFilter(QComboBox* box, std::function<void(int)> onKey)
        : QObject(box), box_(box), onKey_(std::move(onKey))
    {
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            // The open list takes Enter before it is typed, to choose the
            // item it shows: Enter is the type-ahead's, as a typed key.
            // Escape in the open list is the list's, not the window's
            // shortcut.
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter && !(key == Qt::Key_Escape && listOpen()))
                return false;
            e->accept();
            return true;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const int code = typedCode(k);
        // Tab and Backtab move the focus as in every other control.
        if (code == 0 || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return false;
        if (code == keyEscape) {
            // Escape closes the open list only; with the list closed it
            // reaches the window's cancel button.
            if (!listOpen())
                return false;
            box_->hidePopup();
            return true;
        }
        const int passed = typeAheadKey(box_, code);
        if (passed == 0)
            return true;
        // Enter closes the open list as it is: the text stays as typed or
        // completed, not the item the list last showed, and a click after it
        // lands where it is aimed. The item typed is chosen, as a click on it
        // in the list would.
        if (listOpen()) {
            box_->hidePopup();
            const int item = box_->findText(box_->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (item >= 0) {
                box_->setCurrentIndex(item);
                emit box_->activated(item);
            }
            if (!onKey_)
                return true;
        }
        if (!onKey_)
            return false;
        onKey_(passed);
        return true;
    }

private:
    bool listOpen() const { return box_->view()->isVisible(); }

    QComboBox* box_;
    std::function<void(int)> onKey_;
};

// A click that gives the box the focus selects its text once the click is
// done (the press itself places the caret); the keyboard's ways in select
// it already.
class SelectOnClick : public QObject {
public:
    explicit SelectOnClick(QLineEdit* box) : QObject(box), box_(box) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) {
            // The click's press follows its focus.
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
                selectOnRelease_ = true;
            else
                box_->selectAll();
        } else if (e->type() == QEvent::MouseButtonRelease && selectOnRelease_) {
            selectOnRelease_ = false;
            QMetaObject::invokeMethod(box_, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QLineEdit* box_;
    bool selectOnRelease_ = false;
};

QString& machineRoot()
{
    static QString root = QStringLiteral("/etc/plumavex/registry");
    return root;
}

// Per-user values live in the settings store under their registry path.
QString userStoreApp(const QString& app)
{
    return QStringLiteral("Software/My Company/") + app;
}

QString machineKey(const QString& section, const QString& key)
{
    // Names compare without regard to case, as the registry's do.
    return section.toLower() + QLatin1Char('/') + key.toLower();
}

QString machineFile(const QString& app)
{
    return machineRoot() + QLatin1Char('/') + app.toLower() + QStringLiteral(".ini");
}

} // namespace

int typeAheadKey(QComboBox* box, int keyCode)
{
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!edit)
        return keyCode;
    const int selStart = edit->hasSelectedText() ? edit->selectionStart() : -1;
    const QString text = edit->text();

    if (keyCode >= 32) {
        const QString typed = (selStart >= 0 ? text.left(selStart) : text) + QChar(keyCode);
        showDropDown(box);
        const int found = box->findText(typed, Qt::MatchStartsWith);
        if (found >= 0) {
            const QString item = box->itemText(found);
            box->setCurrentIndex(found);
            // The open list shows the item found.
            box->view()->setCurrentIndex(box->model()->index(found, box->modelColumn(), box->rootModelIndex()));
            edit->setText(item);
            edit->setSelection(int(typed.size()), int(item.size() - typed.size()));
        } else {
            edit->setText(typed);
            edit->deselect();
            edit->setCursorPosition(int(typed.size()));
        }
        return 0;
    }

    edit->deselect();
    if (keyCode == keyBackspace) {
        edit->setText(selStart >= 0 ? text.left(selStart) : text.left(qMax<qsizetype>(0, text.size() - 1)));
        edit->setCursorPosition(int(edit->text().size()));
        return 0;
    }
    if (keyCode == keyEnter) {
        edit->setCursorPosition(int(text.size()));
        return keyEnter;
    }
    return 0;
}

void showDropDown(QComboBox* box)
{
    if (!box->view()->isVisible())
        box->showPopup();
}

void installTypeAhead(QComboBox* box, std::function<void(int)> onKey)
{
    box->setEditable(true);
    // The box's own completion and its habit of adding typed texts to the
    // list would fight the type-ahead.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    auto* filter = new TypeAheadFilter(box, std::move(onKey));
    // The box takes the focus for its text field and hands the keys it gets
    // to the field directly, past the field's filters: the box's own keys
    // are the ones typed.
    box->installEventFilter(filter);
    box->lineEdit()->installEventFilter(filter);
    box->view()->installEventFilter(filter);
}

void selectTextOnFocus(QLineEdit* box)
{
    box->installEventFilter(new SelectOnClick(box));
}

void setComboRows(QComboBox* box, int rows, int droppedWidthTwips)
{
    box->setMaxVisibleItems(rows);
    if (droppedWidthTwips > 0)
        box->view()->setMinimumWidth(twipsToPx(droppedWidthTwips));
}

void setComboItems(QComboBox* box, const QStringList& items)
{
    auto* model = qobject_cast<QStringListModel*>(box->model());
    if (!model) {
        model = new QStringListModel(box);
        // The box deletes the model it made itself.
        box->setModel(model);
        // Every row is one line of the box's font: the open list need not
        // measure each of them.
        if (auto* list = qobject_cast<QListView*>(box->view()))
            list->setUniformItemSizes(true);
    }
    model->setStringList(items);
}

namespace {

// Simple case folding code unit by code unit (a pair of surrogates as one
// character), which keeps every text's length: the one folding both the
// sort and the comparison use, so that they agree on every text.
void foldInto(QStringView text, char16_t* out)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(in[i]) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(in[i], in[i + 1]));
            out[i] = QChar::highSurrogate(f);
            out[i + 1] = QChar::lowSurrogate(f);
            ++i;
        } else {
            out[i] = QChar::toCaseFolded(in[i]);
        }
    }
}

QString folded(const QString& text)
{
    QString out(text.size(), Qt::Uninitialized);
    foldInto(text, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

} // namespace

bool lessWithoutCase(const QString& a, const QString& b)
{
    const int c = QStringView(folded(a)).compare(QStringView(folded(b)));
    return c != 0 ? c < 0 : a < b;
}

std::vector<qsizetype> orderWithoutCase(const QStringList& texts)
{
    // Every text folded once, into one buffer, and the texts ordered by
    // their folded views: no string of its own per text.
    qsizetype total = 0;
    for (const QString& t : texts)
        total += t.size();
    QString foldedTexts(total, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(foldedTexts.data());
    std::vector<std::pair<qsizetype, qsizetype>> spans;   // start and length in `foldedTexts`
    spans.reserve(size_t(texts.size()));
    qsizetype at = 0;
    for (const QString& t : texts) {
        foldInto(t, out + at);
        spans.emplace_back(at, t.size());
        at += t.size();
    }
    std::vector<qsizetype> order(size_t(texts.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    const QChar* base = foldedTexts.constData();
    // The order of lessWithoutCase: texts alike but for letter case in the
    // order of their own code units, so that one set of texts has one order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const auto& [sa, la] = spans[size_t(a)];
        const auto& [sb, lb] = spans[size_t(b)];
        const int c = QStringView(base + sa, la).compare(QStringView(base + sb, lb));
        return c != 0 ? c < 0 : texts[a] < texts[b];
    });
    return order;
}

void sortWithoutCase(QStringList& texts)
{
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const qsizetype i : orderWithoutCase(texts))
        sorted << texts[i];
    texts = std::move(sorted);
}

void saveGridWidths(const Grid* grid, const QString& section)
{
    for (int n = 0; n < grid->cols(); ++n)
        settings::saveSetting(QStringLiteral("SaveFlexWidths"), section, QStringLiteral("Col%1").arg(n),
                              QString::number(grid->colWidth(n)));
}

void loadGridWidths(Grid* grid, const QString& section)
{
    for (int n = 0; n < grid->cols(); ++n) {
        bool ok = false;
        const int twips = settings::getSetting(QStringLiteral("SaveFlexWidths"), section, QStringLiteral("Col%1").arg(n))
                              .toInt(&ok);
        if (ok)
            grid->setColWidth(n, twips);
    }
}

QString getRegValue(const QString& app, const QString& section, const QString& key, const QVariant& defaultValue,
                    bool machineWide)
{
    if (!machineWide)
        return settings::getSetting(userStoreApp(app), section, key, defaultValue.toString());
    const QSettings store(machineFile(app), QSettings::IniFormat);
    return store.value(machineKey(section, key), defaultValue).toString();
}

void setRegValue(const QString& app, const QString& section, const QString& key, const QVariant& value,
                 bool machineWide)
{
    if (!machineWide) {
        settings::saveSetting(userStoreApp(app), section, key, value.toString());
        return;
    }
    QSettings store(machineFile(app), QSettings::IniFormat);
    if (store.isWritable())
        store.setValue(machineKey(section, key), value.toString());
}

void setMachineRegistryRoot(const QString& folder)
{
    machineRoot() = folder;
}

QStringList getClipboardFiles()
{
    QStringList files;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace pv
