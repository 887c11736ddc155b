// A PNG of each page, connected to a network, for people to look at after a
// test run; the test checks that each page was drawn.
#include "PaneFixture.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/survey/WEPSettingController.h"
#include "shell/PaneSnapshots.h"

#include <QImage>
#include <QTest>

class PaneScreenshotTest final : public QObject {
    Q_OBJECT

private slots:
    void writesAPictureOfEachPage();
    void writesAPictureOfEachDialog();
};

void PaneScreenshotTest::writesAPictureOfEachPage() {
    panetest::PaneFixture fixture;
    fixture.pane().awakeContents();
    fixture.join({0x02, 0x00, 0x5E, 0x00, 0x00, 0x06});
    fixture.linkPage().OnTimer();

    QString folder = qEnvironmentVariable("QW_TEST_OUTPUT_DIR");
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("qw7100-screenshots"));
    }
    const QStringList files = writePageSnapshots(fixture.pane(), folder);

    QCOMPARE(files.size(), 5);
    QVERIFY(files[0].endsWith(QStringLiteral("1-link-status.png")));
    QVERIFY(files[4].endsWith(QStringLiteral("5-about.png")));
    for (const QString& file : files) {
        const QImage image(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QVERIFY(image.width() >= 300 && image.height() >= 200);
    }
    QCOMPARE(fixture.pane().tabView().currentIndex(), 0);
    qInfo("Pictures of the pages are in %s", qPrintable(folder));
}

void PaneScreenshotTest::writesAPictureOfEachDialog() {
    panetest::PaneFixture fixture;
    fixture.pane().awakeContents();
    // The security dialog as it opens for a network: titled with its name.
    auto* security = fixture.pane().contents().find<WEPSettingController>("WEPSetting");
    QVERIFY(security != nullptr);
    security->setNetworkName(QStringLiteral("Home6"));

    QString folder = qEnvironmentVariable("QW_TEST_OUTPUT_DIR");
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("qw7100-screenshots"));
    }
    const QStringList files = writeDialogSnapshots(fixture.pane(), folder);
    QVERIFY(files.size() >= 2);
    QVERIFY(files.filter(QStringLiteral("dialog-security-settings-for-home6.png")).size() == 1);
    QVERIFY(files.filter(QStringLiteral("dialog-hidden-network.png")).size() == 1);
    for (const QString& file : files) {
        const QImage image(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QVERIFY(image.width() >= 200 && image.height() >= 80);
    }
}

QTEST_MAIN(PaneScreenshotTest)
#include "PaneScreenshotTest.moc"
