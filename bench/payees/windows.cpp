/*
 * Times, in processor milliseconds, the opening of each window that offers a payee box, once with
 * the payee cache cleared and once with it filled, against a replay of how each window once read,
 * sorted and filled its box. cpuOf measures a step, formerFill replays the old fill, and shown and
 * unload open and close a form. benchWindowOpenings interleaves the three kinds of run, checks
 * that every fill offers every payee, and prints medians with the later/before ratio.
 */
#include "windows.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

#include "../support/measure.h"
#include "batches/batchwindow.h"
#include "batches/frmAmount.h"
#include "batches/frmBatch.h"
#include "batches/frmManual.h"
#include "data/payeelist.h"
#include "platform/db.h"
#include "register/chequeentry.h"
#include "vouchers/frmPVCh.h"

namespace {

namespace db = pv::db;
using bench::check;

// Processor time of the whole process, user plus system, in ms: 2 s and 500000 µs of user time
// count as 2000 + 500 = 2500 ms.
double cpuNowMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double cpuOf(const std::function<void()>& step)
{
    const double before = cpuNowMs();
    step();
    // Events the step posts are handled inside the measured span, so their cost counts against the
    // step.
    QApplication::processEvents();
    return cpuNowMs() - before;
}

// How a window sorted the names it read.
enum class Sort { Collator, Database, CaseBlind };

// What a window read and filled at every opening before: its statement,
// its sort, and a box filled item by item.
int formerFill(qint64 company, const QString& where, const QString& order, Sort sort)
{
    db::RecordSet rs(db::mainCon());
    // where and order are spliced into the text; company binds the single placeholder that every
    // where clause holds.
    check(rs.open(QStringLiteral("SELECT partyname FROM tblPartyName WHERE %1%2").arg(where, order), {company}),
          "a former payee statement failed");
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    // Database keeps the statement's order untouched; both sorts are stable, so equal names stay
    // in the order they were read.
    if (sort == Sort::Collator) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator(a, b); });
    } else if (sort == Sort::CaseBlind) {
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    QComboBox box;
    box.addItems(names);
    return box.count();
}

template <class W>
W& shown()
{
    // Form_Activate is called after the window is shown, so the measured opening includes its
    // activation work.
    W& w = pv::form<W>();
    w.showModeless();
    w.Form_Activate();
    return w;
}

template <class W>
void unload()
{
    pv::Forms::unload<W>();
    // Events posted by the unload are handled here, outside the next measured step.
    QApplication::processEvents();
}

} // namespace

void benchWindowOpenings(qint64 company, int payees, int runs)
{
    const QString offered = QStringLiteral("active = '1' AND (compAutokey = ? OR compAutokey = 0)");
    const QString own = QStringLiteral("active = '1' AND compAutokey = ?");
    struct Window {
        const char* what;
        std::function<int()> open;   // the payee box's entries
        std::function<void()> close;
        std::function<int()> before;
    };
    // The payee option chosen in an open batch window, its batches listed.
    const Window windows[] = {
        {"batch window's payee option",
         [] {
             // This entry does not open a form: it switches the already open batch window to its
             // payee option, and close switches it back to the batch option.
             frmNBatch& w = pv::form<frmNBatch>();
             w.OptCompany_Click();
             return w.cmbBatch->count();
         },
         [] { pv::form<frmNBatch>().optBatch_Click(); }, [&] { return formerFill(company, offered, {}, Sort::Collator); }},
        {"Batch Print", [] { return shown<frmNBatch>().cmbBatch->count(); }, unload<frmNBatch>,
         [&] { return formerFill(company, offered, {}, Sort::Collator); }},
        {"Import From Excel", [] { return shown<frmBPrint>().cmbBatch->count(); }, unload<frmBPrint>,
         [&] { return formerFill(company, offered, {}, Sort::Collator); }},
        {"Create Batch", [] { return shown<frmBatch>().cmbComp->count(); }, unload<frmBatch>,
         [&] { return formerFill(company, QStringLiteral("compAutokey = ?"), QStringLiteral(" ORDER BY partyAutokey"), Sort::Database); }},
        {"Enter Amount (batch row editor)", [] { return shown<frmAmount>().cmbComp->count(); }, unload<frmAmount>,
         [&] { return formerFill(company, own, {}, Sort::Collator); }},
        {"manual batch", [] { return int(shown<frmManual>().fg->listItems().size()); }, unload<frmManual>,
         [&] { return formerFill(company, offered, {}, Sort::Collator); }},
        {"Print Cheque+ PV", [] { return shown<frmPVCh>().txtPay->count(); }, unload<frmPVCh>,
         [&] { return formerFill(company, offered, QStringLiteral(" ORDER BY partyname"), Sort::Database); }},
        {"register's issued cheque", [] { return shown<frmAdj>().Combo1->count(); }, unload<frmAdj>,
         [&] { return formerFill(company, offered, {}, Sort::CaseBlind); }},
    };
    std::printf("\nwindow opened, processor ms, median of %d     %10s %10s %10s %7s\n", runs, "first", "later", "before",
                "later/before");
    // The batch window is opened and set to its batch option before the loop, so the first entry
    // finds it open.
    shown<frmNBatch>().optBatch_Click();
    for (const Window& w : windows) {
        std::vector<double> first, later, before;
        for (int r = 0; r < runs; ++r)
            for (int k = 0; k < 3; ++k) {
                // This rotates the order of the kinds: r=0 runs first, later, before; r=1 runs
                // later, before, first; r=2 runs before, first, later. No kind always takes the
                // same slot.
                const int kind = (r + k) % 3;
                if (kind == 2) {
                    int entries = 0;
                    before.push_back(cpuOf([&] { entries = w.before(); }));
                    // The replayed fill must also offer exactly the expected number of payees, so
                    // both figures time the same amount of work.
                    check(entries == payees, "a former payee fill missed payees");
                    continue;
                }
                if (kind == 0)   // the first opening in the process: the list is read whole
                    pv::payees::payeeCache().clear();
                int entries = 0;
                (kind == 0 ? first : later).push_back(cpuOf([&] { entries = w.open(); }));
                check(entries == payees, "a payee box does not offer every payee");
                // Each opening is undone before the next one, so every measured run starts from a
                // closed window.
                w.close();
            }
        std::printf("%-48s %10.1f %10.1f %10.1f %7.2f\n", w.what, bench::median(first), bench::median(later),
                    bench::median(before), bench::median(later) / bench::median(before));
        // Unloading the batch window here leaves a fresh one for the next entry.
        unload<frmNBatch>();
    }
}
