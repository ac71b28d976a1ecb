// The test main: a QApplication on the offscreen platform for window tests
// (PV_TEST_GUI), a QCoreApplication for the rest; a fresh environment for
// every test.
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <cstdio>

#ifdef PV_TEST_GUI
#include <QApplication>
#endif

#include "platform/filesizesignal.h"
#include "platform/fonts.h"
#include "platform/readerprocess.h"
#include "platform/window.h"
#include "scripted_dialogs.h"
#include "testenv.h"

namespace {

class Environment : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { pvtest::beginTest(); }
    void OnTestEnd(const testing::TestInfo&) override { pvtest::endTest(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef PV_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    if (pvtest::onPostgres() && qEnvironmentVariableIsEmpty("PLUMAVEX_TEST_PG")) {
        std::fprintf(stderr, "PLUMAVEX_TEST_ENGINE=postgres needs PLUMAVEX_TEST_PG=host:port:user\n");
        return 1;
    }
    pv::ignoreFileSizeSignal();
    pv::fonts::installSubstitutions();
    pv::reader::setProgram(QStringLiteral(PV_READER_PROGRAM));
    pvtest::dialogs();   // installs the scripted provider
    testing::UnitTest::GetInstance()->listeners().Append(new Environment);
    return RUN_ALL_TESTS();
}
