// The program under an English locale (this test program runs under LANG=en_US.UTF-8): every
// menu, window, dialog and message the tests reach shows English, with no Japanese character left
// by accident, each menu's accelerators unique; and the English catalogue translates every text
// the sources mark, keeping each one's placeholders and accelerator.

#include "capture/CaptureErrors.h"
#include "files/PictureDialog.h"
#include "files/TranslatedMessage.h"
#include "picture/PictureErrors.h"
#include "recording/RecordingState.h"
#include "tests/support/ShownTexts.h"
#include "tests/windows/FileCommandsFixture.h"
#include "video/VideoErrors.h"
#include "webp/WebPErrors.h"
#include "windows/ErrorGuard.h"
#include "windows/HelpViewer.h"
#include "windows/RecordingMessages.h"
#include "windows/Version.h"
#include "windows/VrellLen.h"

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <utility>

namespace {

// The key an item's "&" makes its accelerator, lower case; none for an item without.
QChar acceleratorOf(const QString &text)
{
    // The loop ends one character early, so text[i + 1] stays in range and a lone "&" at the end
    // gives no key. "&File" returns 'f' at once.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&')) {
                return text[i + 1].toLower();
            }
            // A doubled "&&" shows a plain ampersand, so its second half is stepped over. In
            // "A&&B" the scan would otherwise take the second "&" with 'B' and report 'b'; with
            // the step it ends and reports no key.
            ++i;
        }
    }
    // The null QChar is what callers test with isNull().
    return {};
}

// Checks one menu's own items and does not go down into submenus. Keys are collected afresh on
// each call, so two menus may use the same key.
void expectUniqueAccelerators(const QList<QAction *> &actions, const QString &menu)
{
    QSet<QChar> keys;
    for (const QAction *action : actions) {
        // A separator has no key to press and would fail the check for a missing accelerator.
        if (action->isSeparator()) {
            continue;
        }
        // The key comes back in lower case, so "&Save" and "&settings" in one menu count as a
        // repeat.
        const QChar key = acceleratorOf(action->text());
        EXPECT_FALSE(key.isNull()) << menu.toStdString() << ": " << action->text().toStdString();
        // Both checks are expectations, so the loop goes on after a failure and reports the menu's
        // other items too.
        EXPECT_FALSE(keys.contains(key))
            << menu.toStdString() << ": " << action->text().toStdString() << " repeats &"
            << key.toLatin1();
        keys.insert(key);
    }
}

class EnglishWindow : public FileCommandsFixture
{};

TEST_F(EnglishWindow, MenusAreEnglishWithAcceleratorsUniqueInEachMenu)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vrell"));
    QMenuBar *bar = window->menuBar();
    expectUniqueAccelerators(bar->actions(), QStringLiteral("menu bar"));
    QStringList menus;
    for (QAction *item : bar->actions()) {
        menus << item->text();
        // The next line goes through this pointer, so an item of the bar without a menu has to end
        // the test here.
        ASSERT_NE(item->menu(), nullptr);
        expectUniqueAccelerators(item->menu()->actions(), item->text());
    }
    // The lists are compared in order, so moving a menu fails this as much as renaming one.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                  QStringLiteral("&Settings"), QStringLiteral("&Help")}));
    expectEnglish(textsOf(*window), "main window");

    // Recording changes the File menu's item and the title.
    choose("mnRecord");
    // The item is found by its object name, which stays the same while its text changes with the
    // state.
    EXPECT_EQ(window->findChild<QAction *>(QStringLiteral("mnRecord"))->text(),
              QStringLiteral("Stop &Recording"));
    // The title is read straight after the recording starts, so the time in it is still zero.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vrell - Recording 0:00"));
}

TEST_F(EnglishWindow, TheSmallWindowsAndTheDialogsAreEnglish)
{
    // The main window is the parent of this stack object. It is destroyed at the end of the test
    // body, before the fixture lets the main window go, so the parent does not delete it a second
    // time.
    TfrmVersion version(window.get());
    EXPECT_EQ(version.windowTitle(), QStringLiteral("About Vrell"));
    expectEnglish(textsOf(version), "version window");
    // The volume window draws its sample's lengths, one a column, as it opens.
    random.push(0, 82);
    choose("mnVolume");
    // The command leaves the window it opened in this global pointer, which has to be checked
    // before it is used below.
    ASSERT_NE(frmVrellLen, nullptr);
    EXPECT_EQ(frmVrellLen->windowTitle(), QStringLiteral("Blood Volume"));
    expectEnglish(textsOf(*frmVrellLen), "blood volume window");
    frmVrellLen->close();
    // The English help, beside the Japanese one, in a viewer of the English title.
    EXPECT_EQ(HelpViewer::translatedName(QStringLiteral(".\\Vrell.hlp")),
              QStringLiteral(".\\Vrell.en.hlp"));
    HelpViewer *help = HelpViewer::showHelp(window.get(), QStringLiteral(VRELL_HELP_FILE),
                                            HelpViewer::HELP_FINDER);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Vrell Help"));
    EXPECT_TRUE(help->shownText().startsWith(QStringLiteral("Vrell Help")))
        << help->shownText().left(200).toStdString();
    expectEnglish({help->shownText()}, "help");
    help->close();
    // Qt's own dialog: its texts are Qt's, so this shows whether Qt's part of the interface is in
    // English as well.
    QColorDialog colours;
    expectEnglish(textsOf(colours), "colour dialog");
    // The title is both the expected window title and the label that a failure in the dialog's
    // texts is reported under.
    const std::pair<PictureDialog::Purpose, const char *> dialogs[] = {
        {PictureDialog::Purpose::OpenPicture, "Picture to Cut"},
        {PictureDialog::Purpose::SavePicture, "Cut Picture"},
        {PictureDialog::Purpose::SaveRecording, "Recording of the Bleeding"},
    };
    for (const auto &[purpose, title] : dialogs) {
        PictureDialog dialog(purpose);
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(title));
        expectEnglish(textsOf(dialog), title);
    }
    PictureDialog recording(PictureDialog::Purpose::SaveRecording);
    // The order of the filters counts here: WebP comes first, then MP4, then GIF.
    EXPECT_EQ(recording.nameFilters(), (QStringList{QStringLiteral("WebP animations (*.webp)"),
                                                    QStringLiteral("MP4 videos (*.mp4)"),
                                                    QStringLiteral("GIF animations (*.gif)")}));
}

TEST_F(EnglishWindow, AFailedOpenAndARefusedSaveSayWhyInEnglish)
{
    // The file exists but holds no bytes, so opening it succeeds and reading a picture from it
    // fails. That is why the message below says "cannot be read" and not that the file cannot be
    // opened.
    const QString empty = folder.writeBytes(QStringLiteral("empty.png"), QByteArray());
    open(empty);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back().message, QStringLiteral("The picture %1 cannot be read").arg(empty));

    const QString gif = folder.path(QStringLiteral("carved.gif"));
    // The dialog's answer has to be set before the command that asks for it is chosen.
    saveDialog.confirm(gif);
    choose("mnSave");
    // The report of the failed open is still in the list, so the refused save makes it two.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back().message,
              QStringLiteral("The file %1 cannot be saved in the GIF format. Formats it can be "
                             "saved in: BMP, PNG, JPEG, WebP, TIFF, PPM")
                  .arg(gif));
}

TEST(EnglishMessages, EveryFailureIsToldInEnglish)
{
    // Samples of the failures, made with plausible arguments. The list is kept by hand: a new kind
    // of failure is checked only once it is added here.
    const PictureError failures[] = {
        cannotOpenError("a.bmp"),
        invalidBitmapError(),
        readError(),
        cannotCreateError("a.bmp", EACCES),
        writeError(ENOSPC),
        cannotReadImageError("a.png"),
        pictureTooLongError("a.png", 65535),
        pictureTooLargeError("a.png"),
        tooLongToReadError("a.png"),
        unsupportedFormatError("a.mng", "MNG"),
        cannotSaveAsError("a.gif", "GIF", std::string("BMP") + kFormatSeparator + "PNG"),
        outOfMemoryError(),
        encodingError(),
        videoError(),
        cannotRecordEmptyError(),
        recordingTooLongSideError(16383),
        noScreenToReadError("offscreen"),
        screenNotGivenError(),
        noPortalError(),
        captureRefusedError(),
        portalFailedError(),
        notAFileError("file:///x"),
        screenTooLongError(32767),
        screenTooLargeError(),
        screenshotUnreadableError(cannotReadImageError("shot.png")),
        noPortalAnswerError(),
        screenshotLayoutError(100, 50, 200, 50),
    };
    for (const PictureError &failure : failures) {
        // The message must differ from what(), the text before translation. Equality would mean
        // that no translation was found, even where that text has no Japanese character to give it
        // away.
        const QString message = translatedMessage(failure);
        EXPECT_FALSE(hasJapanese(message)) << message.toStdString();
        EXPECT_NE(message, QString::fromUtf8(failure.what()));
    }
    // The file name itself contains "%d". It has to come through as it is, with 65535 going into
    // the message's own place and not into the name.
    EXPECT_EQ(translatedMessage(pictureTooLongError("100%d.png", 65535)),
              QStringLiteral("The picture 100%d.png is too large to open: a side may be at most "
                             "65535 pixels"));
    // One failure wraps another here, and both the outer sentence and the inner one must be
    // translated.
    EXPECT_EQ(translatedMessage(screenshotUnreadableError(cannotReadImageError("shot.png"))),
              QStringLiteral("The screen could not be captured: The picture shot.png cannot be "
                             "read"));
    // The reason after the colon is the system's text for EACCES, which is English under this
    // locale.
    EXPECT_EQ(saveFailureMessage(cannotCreateError("/x/a.webp", EACCES)),
              QStringLiteral("The file /x/a.webp cannot be created: Permission denied"));
    for (const RecordingState state :
         {RecordingState::StoppedTooLong, RecordingState::StoppedTooLarge,
          RecordingState::StoppedEncoderBehind, RecordingState::StoppedPictureResized,
          RecordingState::Failed}) {
        // Each state gets the same number and failure text. 512 << 20 is 536,870,912, the number
        // of bytes in 512 MiB.
        const QString message =
            stopMessage(state, std::uint64_t{512} << 20, translatedMessage(outOfMemoryError()));
        // An empty message has no Japanese character either, so the next check alone would let it
        // pass.
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(hasJapanese(message)) << message.toStdString();
    }
}

// The catalogue, as lupdate would make it from the sources now: no text missing, each translated.
struct Entry
{
    QString source;
    // Qt's disambiguation, which tells apart equal source texts; empty when the message has none.
    QString comment;
    QString translation;
    // False when the translation element has a type attribute, such as "unfinished".
    bool finished = true;
};

// Reads the catalogue as a stream. A name sets the context for the messages after it, a message's
// start clears the entry, its children fill it, and its end stores it. The key is context and
// source without the comment, so of two messages that differ only in the comment the later one is
// kept.
std::map<std::pair<QString, QString>, Entry> entriesOf(const QString &fileName)
{
    std::map<std::pair<QString, QString>, Entry> entries;
    QFile file(fileName);
    // An ASSERT cannot be used in a function that returns a value. A file that does not open
    // leaves the map empty, which the caller's check of the size catches.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                entries[{context, entry.source}] = entry;
            }
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Without this, a message that has no comment would keep the one of the message before
            // it.
            entry = Entry();
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
            entry.comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute is read first because readElementText() moves the reader on to the
            // element's end, where the attributes are gone.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            entry.finished = type.isEmpty();
            entry.translation = xml.readElementText();
        }
    }
    // Broken XML also makes atEnd() true and ends the loop, so only this tells a cut catalogue
    // from a whole one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// The placeholders a text fills in, in order.
QStringList placeholdersOf(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[0-9swdf]"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();) {
        found << match.next().captured();
    }
    // Sorted because a translation may change the word order: "%2 of %1" and "%1, %2" both give
    // %1, %2. Repeats are kept, so a placeholder used twice must appear twice in both texts.
    found.sort();
    return found;
}

TEST(EnglishCatalogue, TranslatesEveryTextTheSourcesMark)
{
    QTemporaryDir updated;
    ASSERT_TRUE(updated.isValid());
    QProcess lupdate;
    // The script is named by a path relative to the source folder.
    lupdate.setWorkingDirectory(QStringLiteral(VRELL_SOURCE_DIR));
    lupdate.start(QStringLiteral("scripts/update-translations"),
                  {QStringLiteral("--into"), updated.path(), QStringLiteral("en")});
    // This is also false when the script could not be started, so the exit code is read only after
    // a real run.
    ASSERT_TRUE(lupdate.waitForFinished(120'000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const auto entries = entriesOf(updated.filePath(QStringLiteral("vrell_en.ts")));
    // With an empty map the loop below would check nothing and the test would pass.
    EXPECT_GT(entries.size(), 100u);
    for (const auto &[key, entry] : entries) {
        const std::string what = key.first.toStdString() + ": " + entry.source.toStdString();
        // A text new in the sources: scripts/update-translations, then translate it.
        EXPECT_TRUE(entry.finished) << "not translated: " << what;
        // An unfinished entry has failed already, and its translation may be empty, so the checks
        // below would only repeat the failure.
        if (!entry.finished) {
            continue;
        }
        EXPECT_FALSE(entry.translation.isEmpty()) << what;
        EXPECT_FALSE(hasJapanese(entry.translation)) << what;
        EXPECT_EQ(placeholdersOf(entry.translation), placeholdersOf(entry.source)) << what;
        // Only the presence of an accelerator is compared, not its key: "ファイル(&F)" and "&File"
        // agree, while "File" without "&" would fail.
        EXPECT_EQ(acceleratorOf(entry.translation).isNull(), acceleratorOf(entry.source).isNull())
            << what;
        // What the program shows is what the catalogue says.
        EXPECT_EQ(QCoreApplication::translate(
                      key.first.toUtf8().constData(), entry.source.toUtf8().constData(),
                      entry.comment.isEmpty() ? nullptr : entry.comment.toUtf8().constData()),
                  entry.translation)
            << what;
    }
}

} // namespace
