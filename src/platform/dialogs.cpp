/*
 * Sends message, input, file, folder and printer dialogs through one replaceable provider kept in
 * a function-local static, so a test can put in its own with setProvider and get the previous one
 * back. msgBox, ask, inputBox and secretBox use the stored application title when the caller
 * passes an empty one, then forward to the current provider. DesktopProvider maps the enums onto
 * QMessageBox and calls the static QInputDialog and QFileDialog functions. A cancelled dialog
 * gives Answer::Cancel, std::nullopt or an empty string, depending on the method.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace pv::dlg {

namespace {

// Created on the first call, so provider() always finds an object. setProvider keeps it non-null
// by putting a new DesktopProvider in place of a null argument.
std::unique_ptr<Provider>& current()
{
    static std::unique_ptr<Provider> p = std::make_unique<DesktopProvider>();
    return p;
}

QString& titleStore()
{
    // Read by appTitle() whenever a caller passes an empty title. setAppTitle changes it for every
    // box shown after that.
    static QString t = QStringLiteral("Plumavex");
    return t;
}

} // namespace

Provider& provider()
{
    return *current();
}

std::unique_ptr<Provider> setProvider(std::unique_ptr<Provider> p)
{
    // Moving out leaves the pointer empty only until the next line refills it. The old provider
    // goes back to the caller, so a test can restore it when it finishes.
    std::unique_ptr<Provider> old = std::move(current());
    current() = p ? std::move(p) : std::make_unique<DesktopProvider>();
    return old;
}

void setAppTitle(const QString& t)
{
    titleStore() = t;
}

QString appTitle()
{
    return titleStore();
}

Answer msgBox(const QString& text, Buttons b, const QString& title, Icon icon, QWidget* parent)
{
    // An empty title falls back to the stored application title, so msgBox("Saved") with its
    // defaults shows an Ok box under that title.
    return provider().message(parent, {text, title.isEmpty() ? appTitle() : title, b, icon});
}

bool ask(const QString& text, const QString& title, Icon icon, QWidget* parent)
{
    // Only Yes gives true. A box closed without a choice, which message() reports as Cancel,
    // counts as No.
    return msgBox(text, Buttons::YesNo, title, icon, parent) == Answer::Yes;
}

std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText, QWidget* parent)
{
    return provider().input(parent, prompt, title.isEmpty() ? appTitle() : title, defaultText);
}

std::optional<QString> secretBox(const QString& prompt, const QString& title, QWidget* parent)
{
    return provider().secret(parent, prompt, title.isEmpty() ? appTitle() : title);
}

Answer DesktopProvider::message(QWidget* parent, const Message& m)
{
    // With no parent, the active window owns the box, so it opens over the window the user is
    // working in.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setText(m.text);
    box.setWindowTitle(m.title);
    switch (m.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (m.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    // exec() blocks until the box closes. Any result other than Yes, No or Ok becomes Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

namespace {

std::optional<QString> textInput(QWidget* parent, const QString& prompt, const QString& title,
                                 QLineEdit::EchoMode echo, const QString& defaultText)
{
    bool ok = false;
    // ok is false only when the dialog is cancelled. Accepting an empty field therefore gives an
    // empty string, not std::nullopt.
    QString s = QInputDialog::getText(parent, title, prompt, echo, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

} // namespace

std::optional<QString> DesktopProvider::input(QWidget* parent, const QString& prompt, const QString& title,
                                              const QString& defaultText)
{
    return textInput(parent, prompt, title, QLineEdit::Normal, defaultText);
}

std::optional<QString> DesktopProvider::secret(QWidget* parent, const QString& prompt, const QString& title)
{
    // Password echo hides the typed characters, and the default text is always empty, so nothing
    // is filled in for the user.
    return textInput(parent, prompt, title, QLineEdit::Password, {});
}

QString DesktopProvider::openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString DesktopProvider::saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QString DesktopProvider::folder(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString DesktopProvider::printer(QWidget* parent, const QStringList& printers, const QString& current)
{
    bool ok = false;
    // indexOf gives -1 when current is not in the list, and the clamp turns that into 0. For
    // example, printers {"A","B"} with current "C" preselects "A".
    int at = std::max<qsizetype>(0, printers.indexOf(current));
    // The list is not editable, so the user can pick only a name that is in printers.
    QString s = QInputDialog::getItem(parent, QStringLiteral("Print"), QStringLiteral("Printer:"), printers, int(at), false, &ok);
    return ok ? s : QString();
}

} // namespace pv::dlg
