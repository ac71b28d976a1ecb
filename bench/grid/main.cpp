// A million rows of three cells filled into the flex grid and shown, against
// the same texts made and kept in a bare vector (what holding them costs at
// the least), in one run; then the jump to the last row and its repaint.
// Checks what it measured: the grid holds every row and shows the last one.
//
//   bench_grid [rows (default 1000000)] [runs (default 3)]
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../support/measure.h"
#include "platform/grid.h"

using pv::Grid;

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(10, atoi(argv[1])) : 1'000'000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    const double bareMs = bench::measure(runs, [&](int) {
        std::vector<QString> cells(size_t(n + 1) * 6);
        for (int r = 1; r <= n; ++r) {
            cells[size_t(r) * 6 + 1] = QString::number(r);
            cells[size_t(r) * 6 + 2] = QStringLiteral("Payee");
            cells[size_t(r) * 6 + 3] = QStringLiteral("250.50");
        }
        bench::check(cells[size_t(n) * 6 + 1] == QString::number(n), "the bare cells were not kept");
    });
    double jumpMs = 0;
    const double gridMs = bench::measure(runs, [&](int) {
        Grid g;
        g.resize(800, 600);
        g.show();
        g.setRedraw(false);
        g.setCols(6);
        g.setRows(n + 1);
        for (int r = 1; r <= n; ++r) {
            g.setTextMatrix(r, 1, QString::number(r));
            g.setTextMatrix(r, 2, QStringLiteral("Payee"));
            g.setTextMatrix(r, 3, QStringLiteral("250.50"));
        }
        g.setRedraw(true);
        QCoreApplication::processEvents();
        bench::check(g.view()->model()->rowCount() == n + 1, "the grid does not hold every row");
        jumpMs = bench::measure(1, [&](int) {
            g.setTopRow(n - 5);
            g.setRow(n);
            g.repaint();
        });
        bench::check(g.text() == QString::number(n) && g.topRow() >= n - 40, "the last row is not shown");
    });
    std::printf("%d rows x 3 cells; median ms of %d runs\n%-28s %10.1f\n%-28s %10.1f\n%-28s %10.2f\n%-28s %10.1f\n",
                n, runs, "grid filled and shown", gridMs, "bare vector of the texts", bareMs, "ratio", gridMs / bareMs,
                "jump to the last row (last)", jumpMs);
    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
