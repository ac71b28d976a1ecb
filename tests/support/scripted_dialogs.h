#pragma once
// A dialog provider for tests: answers are queued in advance and every text
// that would have been shown is recorded. An unscripted dialog fails the
// test at once instead of waiting for a person.
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>
#include <optional>

#include "platform/dialogs.h"

namespace pvtest {

class ScriptedDialogs : public pv::dlg::Provider {
public:
    // Queued answers, taken in order.
    std::deque<pv::dlg::Answer> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<QString> files;      // open and save pickers
    std::deque<QString> folders;
    std::deque<QString> printers;

    // What the user does while a message is on the screen (closes another
    // program, say), before answering it; empty: nothing.
    std::function<void(const pv::dlg::Message&)> whileShown;
    // What the user does while the printer picker is on the screen, before
    // picking; empty: nothing.
    std::function<void()> whilePickingPrinter;
    // What the user does while the save-file picker is on the screen,
    // before picking; empty: nothing.
    std::function<void()> whilePickingSaveFile;

    // What was shown, in order.
    QVector<pv::dlg::Message> messages;
    QStringList prompts;
    QStringList saveStarts;   // what each save-file picker proposed
    QStringList fileFilters;  // the type list of each open and save picker
    // The prompts of the inputs whose typing is not shown (also in prompts).
    QStringList secretPrompts;

    // Every message text, in order.
    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.back().text; }
    void clear();

    pv::dlg::Answer message(QWidget* parent, const pv::dlg::Message& m) override;
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> secret(QWidget* parent, const QString& prompt, const QString& title) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString folder(QWidget* parent, const QString& title, const QString& start) override;
    QString printer(QWidget* parent, const QStringList& printers, const QString& current) override;
};

// The provider the test main installs; it is cleared before every test.
ScriptedDialogs& dialogs();

} // namespace pvtest
