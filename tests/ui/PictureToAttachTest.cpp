// The attach's long steps on a photo (its reduction by the setting, the JPEG offered when the server would
// not take its text, the clipboard image's JPEG) run while the window's thread takes its events, and give the
// picture the attach stores.
#include "ui/PictureToAttach.h"

#include "RecordingDialogs.h"
#include "images/Base64.h"
#include "images/PictureFile.h"
#include "seed/SamplePictures.h"

#include <QTimer>
#include <QtTest>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

using namespace quelmora;

namespace {

// A phone's photo: 6100x4550 with fine grain; as a JPEG of quality 95, a little over 10 MB.
const QImage& photo() {
    static const QImage image = seed::drawPhoto(7, 6100, 4550);
    return image;
}

const std::vector<std::uint8_t>& photoFile() {
    static const std::vector<std::uint8_t> file = seed::encodeJpeg(photo(), 95);
    return file;
}

constexpr std::uint64_t anyPacket = std::numeric_limits<std::uint64_t>::max();

} // namespace

class PictureToAttachTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { static_cast<void>(photoFile()); }

    // A timer on the window's thread ticks while the step runs; the picture is a JPEG within the setting and
    // the server's limit, and only the server's limit offers "Reduzir e salvar".
    void theWindowTakesItsEventsWhileAPhotoIsPrepared_data() {
        QTest::addColumn<bool>("fromClipboard");
        QTest::addColumn<int>("reduceLongerThan"); // 0: the setting is off
        QTest::addColumn<quint64>("packetLimit");
        QTest::addColumn<int>("widestAllowed");
        QTest::addColumn<bool>("offersReduction");
        QTest::newRow("a file longer than the setting")
            << false << 1600 << quint64(anyPacket) << 1600 << false;
        QTest::newRow("a file whose text the server would not take")
            << false << 0 << quint64(4'000'000) << 6099 << true;
        QTest::newRow("the clipboard's image") << true << 0 << quint64(anyPacket) << 6100 << false;
    }
    void theWindowTakesItsEventsWhileAPhotoIsPrepared() {
        QFETCH(bool, fromClipboard);
        QFETCH(int, reduceLongerThan);
        QFETCH(quint64, packetLimit);
        QFETCH(int, widestAllowed);
        QFETCH(bool, offersReduction);
        test::RecordingDialogs dialogs;
        dialogs.questionAnswers.push_back(true);
        const ui::AttachConditions conditions{
            packetLimit, reduceLongerThan ? std::optional<int>(reduceLongerThan) : std::nullopt, false,
            &dialogs, QStringLiteral("Quelmora")};
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(5);

        const std::optional<images::Picture> picture =
            fromClipboard ? ui::pictureToAttachFromImage(photo(), conditions)
                          : ui::pictureToAttachFromLoadedFile(images::jpegPicture(photoFile()),
                                                              images::FileFormat::Jpeg, conditions);
        const int ticksWhilePreparing = ticks;

        QVERIFY2(ticksWhilePreparing >= 3, qPrintable(QString::number(ticksWhilePreparing)));
        QVERIFY(picture.has_value());
        QVERIFY(picture->kind() == images::PictureKind::Jpeg);
        QVERIFY2(picture->size().width() <= widestAllowed,
                 qPrintable(QString::number(picture->size().width())));
        QVERIFY(images::encodedLength(picture->fileSize()) <= packetLimit);
        QCOMPARE(dialogs.offeredActions.size(), offersReduction ? 1 : 0);
    }
};

QTEST_MAIN(PictureToAttachTest)
#include "PictureToAttachTest.moc"
