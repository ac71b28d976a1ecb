/*
 * Tests small helpers. wrapText wraps text to a width in twips using the window's font. Edit boxes
 * can have their context menu suppressed. downloadUrlToFile fetches from a path, a file URL or a
 * local web server. A cheque's picture can be read from the image database into a file. Each
 * download case starts from a target holding old, so a failure shows the file untouched.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextEdit>

#include "core/helpers.h"
#include "data/chequeimage.h"
#include "data/schema.h"
#include "coretest.h"
#include "platform/db.h"
#include "platform/fonts.h"
#include "testenv.h"

using namespace pv;

using coretest::readFile;
using coretest::writeFile;

namespace {

TEST(WrapTextTest, LinesFollowTheWindowFont)
{
    QWidget window;
    window.setFont(fonts::makeFont("Arial", 12));
    const QFontMetricsF fm(window.font(), &window);
    // Widths are measured in twips from this font's metrics, pixels * 1440 / dpi, so the cases
    // hold whatever size the font really has.
    auto twips = [&](const QString& s) { return fm.horizontalAdvance(s) * 1440.0 / window.logicalDpiX(); };

    struct Case {
        const char* name;
        QString text;
        double max;
        QStringList lines;
    };
    // A first word that is too wide leaves an empty first line and then stands whole on a line of
    // its own. A line feed alone is dropped, which joins one and two.
    const Case cases[] = {
        {"fits: untouched", "  one two  ", twips("  one two  "), {"  one two  "}},
        {"wraps before the word that does not fit", "one two three", twips("one two "), {"one two", "three"}},
        {"first word too wide", "extraordinary a", twips("extra"), {"", "extraordinary", "a"}},
        {"carriage return and line feed: one break", "one\r\ntwo", 1e6, {"one", "two"}},
        {"two carriage returns: an empty line", "one\r\rtwo", 1e6, {"one", "", "two"}},
        {"tab becomes a blank, lines trimmed", "one\ttwo   \r  three ", 1e6, {"one two", "three"}},
        {"line feed alone breaks nothing", "one\ntwo three", twips("one two "), {"onetwo", "three"}},
        {"letters beyond basic Latin belong to the word", QString::fromUtf8("مرحبا بكم"), 1, {"", QString::fromUtf8("مرحبا"), QString::fromUtf8("بكم")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text, &window, c.max), c.lines) << c.name;

    // A larger font on the window gives more lines for the same width.
    const double width = twips("one two ");
    // The same width measured at 12 points now gives 3 lines instead of 2.
    window.setFont(fonts::makeFont("Arial", 24));
    EXPECT_EQ(wrapText("one two three", &window, width).size(), 3);
}

// A context menu event the box leaves unhandled passes to this window, which counts it; zero shows
// that the box kept the event.
class MenuWatcher : public QWidget {
public:
    MenuWatcher()
    {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, [this] { ++menus; });
    }
    int menus = 0;
};

class PressCounter : public QObject {
public:
    // Counts presses but returns false, so the box still gets each one.
    bool eventFilter(QObject*, QEvent* e) override
    {
        presses += e->type() == QEvent::MouseButtonPress;
        return false;
    }
    int presses = 0;
};

TEST(ContextMenuTest, SuppressedBoxesOpenNoMenuButStillGetTheClick)
{
    MenuWatcher window;
    auto* line = new QLineEdit(&window);
    auto* multi = new QTextEdit(&window);
    window.show();
    // A text box takes its mouse events on its viewport, while suppression is set on the box
    // itself.
    const std::pair<QWidget*, QWidget*> boxes[] = {{line, line}, {multi, multi->viewport()}};
    for (auto [owner, box] : boxes) {
        setContextMenuSuppressed(owner, true);
        PressCounter presses;
        box->installEventFilter(&presses);
        QTest::mousePress(box, Qt::RightButton);
        QTest::mouseRelease(box, Qt::RightButton);
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &e);
        EXPECT_EQ(window.menus, 0);
        EXPECT_EQ(presses.presses, 1);
        setContextMenuSuppressed(owner, false);
        // Turning suppression off gives back the default policy.
        EXPECT_EQ(box->contextMenuPolicy(), Qt::DefaultContextMenu);
    }
}

// A one-shot web server answering every request with the given response.
class TinyServer : public QTcpServer {
public:
    // Reads each request, answers with the fixed bytes and closes the connection; it listens on
    // the loopback address, on a port the system picks.
    explicit TinyServer(QByteArray response) : response_(std::move(response))
    {
        connect(this, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                s->readAll();
                s->write(response_);
                s->disconnectFromHost();
            });
        });
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/pic.jpg").arg(serverPort()); }

private:
    QByteArray response_;
};

TEST(DownloadTest, FileIsWrittenOnlyWhenTheWholeDownloadSucceeds)
{
    const QString dir = pvtest::tempDir();
    // The length is passed because the bytes hold a zero; Content-Length 15 matches it.
    const QByteArray picture("\xff\xd8picture\x00bytes", 15);
    writeFile(dir + "/source.jpg", picture);
    TinyServer ok("HTTP/1.0 200 OK\r\nContent-Length: 15\r\n\r\n" + picture);
    TinyServer missing("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");

    struct Case {
        QString address;
        bool succeeds;
    };
    const Case cases[] = {
        {dir + "/source.jpg", true},
        {QUrl::fromLocalFile(dir + "/source.jpg").toString(), true},
        {ok.url(), true},
        {dir + "/nothing.jpg", false},
        {missing.url(), false},
        {"http://127.0.0.1:1/refused.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        writeFile(dir + "/target.jpg", "old");
        EXPECT_EQ(downloadUrlToFile(c.address, dir + "/target.jpg"), c.succeeds);
        EXPECT_EQ(readFile(dir + "/target.jpg"), c.succeeds ? picture : QByteArray("old"));
    }
}

TEST(ChequeImageTest, PictureBytesComeBackAsAFile)
{
    ASSERT_TRUE(coretest::openSqliteFile(db::imgCon(), "imData.mdb"));
    ASSERT_TRUE(schema::ensureImageSchema(db::imgCon()).ok);
    const QByteArray picture("\xff\xd8\x00\x80\x7f\xfe", 6);
    ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", 5}, {"imgdata", picture}}).isValid());

    // The bytes come back unchanged, zero and high bytes included.
    EXPECT_EQ(chequeImageBytes(5), picture);
    const QString path = getChequeImage(5);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith("/Temp.jpg"));
    EXPECT_EQ(readFile(path), picture);
    // The folder holding Temp.jpg must not be readable by group or others.
    const QFile::Permissions folder = QFileInfo(QFileInfo(path).path()).permissions();
    EXPECT_EQ(folder & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // An account without a picture leaves the older file in place.
    EXPECT_EQ(getChequeImage(6), "");
    EXPECT_EQ(readFile(path), picture);

    // With the connection closed, the read fails: the bytes are empty, ok is set to false and no
    // file path comes back.
    db::imgCon().close();
    bool ok = true;
    EXPECT_EQ(chequeImageBytes(5, &ok), QByteArray());
    EXPECT_FALSE(ok);
    EXPECT_EQ(getChequeImage(5), "");
}

} // namespace
