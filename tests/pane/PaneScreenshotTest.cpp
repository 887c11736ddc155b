// A PNG of each page, connected to a network, for people to look at after a
// test run; the test checks that each page was drawn.
#include "PaneFixture.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/survey/SiteSurveyController.h"
#include "pages/survey/WEPSettingController.h"
#include "shell/PaneSnapshots.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "platform/toolkit/PaneSettings.h"

using namespace std::chrono_literals;

// Qt Test runs each private slot as a test, except the _data slot, which supplies the rows for the
// test of the same name.
class PaneScreenshotTest final : public QObject {
    Q_OBJECT

private slots:
    void writesAPictureOfEachPage();
    void writesAPictureOfEachDialog();
    void startsAndDrawsWhateverIsAtTheSettingsPath_data();
    void startsAndDrawsWhateverIsAtTheSettingsPath();
};

void PaneScreenshotTest::writesAPictureOfEachPage() {
    panetest::PaneFixture fixture;
    fixture.pane().awakeContents();
    // A few minutes of refreshes on the far network, fresh scans moving its signal, and a minute
    // with the card away, so the link page's signal history has something to show.
    SignalHistory::Clock::time_point now{};
    // Time is simulated, so the minutes below pass without waiting.
    fixture.linkPage().setClockForTests([&now] { return now; });
    fixture.join({0x02, 0x00, 0x5E, 0x00, 0x00, 0x0E});
    // 120 refreshes 2 s apart cover 240 s. The card is out from refresh 50 to 80, which is 100 s
    // to 160 s on this clock.
    for (int refresh = 0; refresh < 120; ++refresh) {
        if (refresh == 50) {
            fixture.card().pull();
        }
        if (refresh == 80) {
            fixture.card().plugIn();
            // Joins the same BSSID as before, since a different one would start the history afresh
            // and lose the gap.
            fixture.join({0x02, 0x00, 0x5E, 0x00, 0x00, 0x0E});
        }
        // Comes after the pull and plug-in above, so passes 50, 60 and 70 skip the scan while pass
        // 80 already makes one.
        if (refresh % 10 == 0 && fixture.card().pluggedIn()) {
            fixture.pane().contents().adapter().RescanBssidList();
        }
        // Called directly in place of a running timer. The clock moves afterwards, so the readings
        // fall at 0 s, 2 s and so on up to 238 s.
        fixture.linkPage().OnTimer();
        now += 2s;
    }
    fixture.pane().contents().find<SiteSurveyController>("SiteSurveyPage")->ProbeConnectStatus();

    // Unset and empty are treated alike. Neither folder is a QTemporaryDir, so the pictures remain
    // after the run.
    QString folder = qEnvironmentVariable("QW_TEST_OUTPUT_DIR");
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("qw7100-screenshots"));
    }
    const QStringList files = writePageSnapshots(fixture.pane(), folder);

    // The channel map comes last although it belongs to the survey page, so the index of a
    // numbered file is its number less one.
    QCOMPARE(files.size(), 6);
    QVERIFY(files[0].endsWith(QStringLiteral("1-link-status.png")));
    QVERIFY(files[4].endsWith(QStringLiteral("5-about.png")));
    QVERIFY(files[5].endsWith(QStringLiteral("6-channel-map.png")));
    for (const QString& file : files) {
        const QImage image(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QVERIFY(image.width() >= 300 && image.height() >= 200);
    }
    // Taking the pictures must leave the pane on its first tab with the channel map hidden.
    QCOMPARE(fixture.pane().tabView().currentIndex(), 0);
    QVERIFY(!fixture.pane().contents().find<SiteSurveyController>("SiteSurveyPage")->channelMapShown());
    qInfo("Pictures of the pages are in %s", qPrintable(folder));
}

void PaneScreenshotTest::writesAPictureOfEachDialog() {
    panetest::PaneFixture fixture;
    fixture.pane().awakeContents();
    // The security dialog as it opens for a network: titled with its name.
    auto* security = fixture.pane().contents().find<WEPSettingController>("WEPSetting");
    QVERIFY(security != nullptr);
    // The name also ends up in the picture's file name, in lower case, which the check for home6
    // below relies on.
    security->setNetworkName(QStringLiteral("Home6"));

    QString folder = qEnvironmentVariable("QW_TEST_OUTPUT_DIR");
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("qw7100-screenshots"));
    }
    const QStringList files = writeDialogSnapshots(fixture.pane(), folder);
    // A lower bound, so another dialog can be added without changing this test; the two named ones
    // must each appear exactly once.
    QVERIFY(files.size() >= 2);
    QVERIFY(files.filter(QStringLiteral("dialog-security-settings-for-home6.png")).size() == 1);
    QVERIFY(files.filter(QStringLiteral("dialog-hidden-network.png")).size() == 1);
    for (const QString& file : files) {
        const QImage image(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QVERIFY(image.width() >= 200 && image.height() >= 80);
    }
}


void PaneScreenshotTest::startsAndDrawsWhateverIsAtTheSettingsPath_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"link", "fifo", "folder"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}

// A FIFO at the settings path used to hang the pane at start, and a link had
// the pane's choices written over whatever it pointed to.
void PaneScreenshotTest::startsAndDrawsWhateverIsAtTheSettingsPath() {
    QFETCH(QString, kind);
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Tevaro")));
    const QString path = config.filePath(QStringLiteral("Tevaro/tevaro7100.conf"));
    const QString target = config.filePath(QStringLiteral("target"));
    {
        // The scope closes the file, so its contents are on disk before the pane starts. It is
        // written for every kind, though only the link points to it.
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("precious");
    }
    if (kind == QStringLiteral("link")) {
        QVERIFY(QFile::link(target, path));
    } else if (kind == QStringLiteral("fifo")) {
        // Opening a FIFO to read blocks until something opens it to write, and nothing here does,
        // so a plain open would never return.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    QTemporaryDir pictures;
    {
        // The fixture ends with this block, so whatever the pane writes while closing is done
        // before the checks below.
        panetest::PaneFixture fixture(panetest::testEnvironment(), config.path());
        fixture.pane().awakeContents();
        fixture.pane().tabView().setCurrentIndex(2);
        const QStringList files = writePageSnapshots(fixture.pane(), pictures.path());
        QCOMPARE(files.size(), 6);
        for (const QString& file : files) {
            const QImage image(file);
            QVERIFY2(!image.isNull(), qPrintable(file));
        }
    }
    QFile in(target);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("precious"));
    const QFileInfo left(path);
    // isFile() follows links, so the link is tested as a link. For the other kinds, a regular file
    // here would mean a save had replaced what stood at the path.
    QVERIFY(kind == QStringLiteral("link") ? left.isSymLink() : !left.isFile());
    // QDir::System is needed for the FIFO to be listed at all. Exactly one entry shows that the
    // original is still there and that no temporary file was left beside it.
    QCOMPARE(QDir(config.filePath(QStringLiteral("Tevaro"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1);
}

// Supplies main() with the application object that widgets need. The moc include follows because a
// Q_OBJECT class defined in a .cpp needs its generated code in the same file.
QTEST_MAIN(PaneScreenshotTest)
#include "PaneScreenshotTest.moc"
