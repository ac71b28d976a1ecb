/*
 * Implements the scripted dialog provider: each dialog call first records what it would have shown
 * into the public lists, runs any hook the test set for that moment, then takes its answer from
 * the front of the matching queue. An empty queue adds a non-fatal test failure and returns at
 * once with a refusing answer (Cancel or No, nullopt, or an empty string), so no test hangs on a
 * dialog. dialogs() creates the provider on first use and hands it to pv::dlg::setProvider,
 * keeping a plain pointer for tests to script and read.
 */
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace pvtest {

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

// Resets the hooks as well as the queues and records, so a hook set by one test never runs in the
// next.
void ScriptedDialogs::clear()
{
    whileShown = nullptr;
    whilePickingPrinter = nullptr;
    whilePickingSaveFile = nullptr;
    answers.clear();
    inputs.clear();
    files.clear();
    folders.clear();
    printers.clear();
    messages.clear();
    prompts.clear();
    saveStarts.clear();
    fileFilters.clear();
    secretPrompts.clear();
}

pv::dlg::Answer ScriptedDialogs::message(QWidget*, const pv::dlg::Message& m)
{
    messages.push_back(m);
    if (whileShown)
        whileShown(m);
    // A plain Ok message takes no scripted answer, so the answers queue holds only real questions.
    if (m.buttons == pv::dlg::Buttons::Ok)
        return pv::dlg::Answer::Ok;
    if (answers.empty()) {
        ADD_FAILURE() << "Unscripted question: " << m.text.toStdString();
        // The refusing choice is given so the code under test carries on: Cancel for an Ok/Cancel
        // box, No for any other question.
        return m.buttons == pv::dlg::Buttons::OkCancel ? pv::dlg::Answer::Cancel : pv::dlg::Answer::No;
    }
    pv::dlg::Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& prompt, const QString&, const QString&)
{
    prompts << prompt;
    if (inputs.empty()) {
        ADD_FAILURE() << "Unscripted input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // A queued nullopt scripts a cancelled box; it comes back without a failure, unlike an empty
    // queue.
    std::optional<QString> v;
    v.swap(inputs.front());
    inputs.pop_front();
    return v;
}

std::optional<QString> ScriptedDialogs::secret(QWidget* parent, const QString& prompt, const QString& title)
{
    // The prompt also lands in prompts through input(), and the answer comes from the same inputs
    // queue.
    secretPrompts << prompt;
    return input(parent, prompt, title, {});
}

namespace {
// Shared by the file, folder and printer pickers: the front entry, or an empty string and a
// failure when nothing is queued.
QString take(std::deque<QString>& q, const char* what, const QString& title)
{
    if (q.empty()) {
        ADD_FAILURE() << "Unscripted " << what << ": " << title.toStdString();
        return {};
    }
    QString v = q.front();
    q.pop_front();
    return v;
}
} // namespace

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString&, const QString& filter)
{
    prompts << title;
    fileFilters << filter;
    // Open and save pickers take from the one files queue, so entries must be queued in the order
    // the pickers appear.
    return take(files, "open-file picker", title);
}

QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& start, const QString& filter)
{
    prompts << title;
    fileFilters << filter;
    saveStarts << start;
    if (whilePickingSaveFile)
        whilePickingSaveFile();
    return take(files, "save-file picker", title);
}

QString ScriptedDialogs::folder(QWidget*, const QString& title, const QString&)
{
    prompts << title;
    return take(folders, "folder picker", title);
}

// The offered list and current printer are ignored; the prompt is recorded as the literal
// "printer".
QString ScriptedDialogs::printer(QWidget*, const QStringList&, const QString&)
{
    prompts << QStringLiteral("printer");
    if (whilePickingPrinter)
        whilePickingPrinter();
    return take(printers, "printer picker", QStringLiteral("printer"));
}

ScriptedDialogs& dialogs()
{
    // Only the first call installs a provider; later calls return that same object.
    static ScriptedDialogs* d = nullptr;
    if (!d) {
        auto p = std::make_unique<ScriptedDialogs>();
        d = p.get();
        pv::dlg::setProvider(std::move(p));
    }
    return *d;
}

} // namespace pvtest
