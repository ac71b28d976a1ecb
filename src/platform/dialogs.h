#pragma once
// Message boxes, input boxes and the file, folder and printer pickers behind
// one interface, so that tests can script the answers and read every text
// that would have been shown.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace pv::dlg {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Question, Exclamation, Critical };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

class Provider {
public:
    virtual ~Provider() = default;
    virtual Answer message(QWidget* parent, const Message& m) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
    // An input whose typed characters are not shown (a password or code).
    // Nothing when the user cancels. By default the plain input answers.
    virtual std::optional<QString> secret(QWidget* parent, const QString& prompt, const QString& title)
    {
        return input(parent, prompt, title, {});
    }
    // Empty when the user cancels.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString folder(QWidget* parent, const QString& title, const QString& start) = 0;
    // Returns the chosen printer's name, or empty when cancelled.
    virtual QString printer(QWidget* parent, const QStringList& printers, const QString& current) = 0;
};

// The provider in use: the real one by default.
Provider& provider();
// Replaces the provider (tests). Returns the previous one.
std::unique_ptr<Provider> setProvider(std::unique_ptr<Provider> p);

// The application title that message boxes carry when none is given.
void setAppTitle(const QString& t);
QString appTitle();

Answer msgBox(const QString& text, Buttons b = Buttons::Ok, const QString& title = {}, Icon icon = Icon::None,
              QWidget* parent = nullptr);
// Yes/No question: true for Yes.
bool ask(const QString& text, const QString& title = {}, Icon icon = Icon::Question, QWidget* parent = nullptr);
std::optional<QString> inputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                                QWidget* parent = nullptr);
// A masked input box, empty at first.
std::optional<QString> secretBox(const QString& prompt, const QString& title = {}, QWidget* parent = nullptr);

// The real desktop dialogs.
class DesktopProvider : public Provider {
public:
    Answer message(QWidget* parent, const Message& m) override;
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> secret(QWidget* parent, const QString& prompt, const QString& title) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString folder(QWidget* parent, const QString& title, const QString& start) override;
    QString printer(QWidget* parent, const QStringList& printers, const QString& current) override;
};

} // namespace pv::dlg
