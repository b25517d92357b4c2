/*
 * Runs three small dialogs against real files in temporary folders: a release note, a picture
 * viewer stepped by mouse clicks, and an STL export. The note and picture tests create a TempBase
 * first, then write files to the paths the dialogs report, and only then construct the dialog that
 * is to show them. The export test replaces the message box, the folder chooser and the folder
 * opener with its own functions, so it runs without a person answering and can record what was
 * asked and said.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextDocument>

#include <vector>

#include "AppMessages.h"
#include "Dialogs/ReleaseNote.h"
#include "Dialogs/StlExport.h"
#include "fixtures/TempBase.h"

using solvane::test::TempBase;

namespace {

// Returns true only when all bytes were accepted; a short write counts as a failure. The file
// closes when f leaves scope, so a dialog built afterwards reads the full content.
bool Write(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create missing folders, so the parent comes first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// QString counts 16-bit units, hence two bytes for each. utf16() gives them in the host's byte
// order, which matches the FF FE mark on a little-endian machine.
QByteArray Utf16LeWithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// Sends a press without a release. sendEvent delivers it before returning, so the caller can check
// the dialog's new state on the next line.
void Click(QWidget* w, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// Collects messages for as long as it lives. The handler holds this object's address, so the
// object must stay where it was built until the destructor takes the handler out.
struct Messages
{
    Messages()
    {
        // Answers Ok at once, so the code that raised the message carries on.
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& title, const QString& text) {
            list.push_back({title, text});
            return QMessageBox::Ok;
        });
    }
    ~Messages() { solvane::SetMessageHandler(nullptr); }
    std::vector<std::pair<QString, QString>> list;
};

} // namespace

TEST(ReleaseNote, ReadsTheNoteInItsEncodingAndShowsHtmlFormatted)
{
    const QString korean = QStringLiteral("업데이트 안내: 단면 보기 개선");
    struct NoteCase
    {
        const char* name;
        QByteArray bytes;
        QString text;   // what the note reads as
        bool formatted; // shown as rich text
    };
    const NoteCase cases[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + korean.toUtf8(), korean, false},
        {"UTF-16 with mark", Utf16LeWithMark(korean), korean, false},
        {"HTML", QByteArray("<html><body><b>Bold</b> note</body></html>"), QStringLiteral("Bold note"), true},
        {"missing", QByteArray(), QString(), false},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new base for each case keeps an earlier note from being found by the "missing" case.
        TempBase base;
        // Empty bytes mean that no file is written at all.
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(Write(ReleaseNote::NotePath(), c.bytes));
        }
        EXPECT_EQ(ReleaseNote::NotePath(), base.filePath(QStringLiteral("Data/ReleaseNote.txt")));
        ReleaseNote note;
        EXPECT_EQ(note.ReleaseDetail->toPlainText().trimmed(), c.text);
        // A formatted note carries the bold run; a plain one shows its markup-free text as is.
        EXPECT_EQ(note.ReleaseDetail->toHtml().contains(QLatin1String("font-weight:600")), c.formatted);
        EXPECT_TRUE(note.isModal());
        // Shown first, so that being invisible after the click is the button's doing.
        note.show();
        note.Release_Close->click();
        EXPECT_FALSE(note.isVisible());
        EXPECT_EQ(note.result(), QDialog::Rejected);
    }
}

TEST(SoftwareTeamPic, StepsThroughThePicturesByNameAndStartsAgain)
{
    TempBase base;
    const QString folder = SoftwareTeamPic::PictureFolder();
    // The names are out of order and of mixed case. Sorting by character code would put "C.bmp"
    // first; the expected list ignores case and leaves the GIF out.
    const std::pair<const char*, QColor> files[] = {
        {"b.PNG", Qt::green}, {"a.jpg", Qt::red}, {"C.bmp", Qt::blue}, {"d.gif", Qt::yellow}};
    for (const auto& [name, colour] : files) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        const QByteArray format = QFileInfo(path).suffix().toUpper().toLatin1();
        // Qt can read GIF but not write it, so the bare signature is written; the listing is
        // expected to drop this name.
        if (format == "GIF")
            ASSERT_TRUE(Write(path, QByteArray("GIF89a")));
        else
            ASSERT_TRUE(img.save(path, format.constData()));
    }
    EXPECT_EQ(SoftwareTeamPic::ListPictures(folder), (QStringList{"a.jpg", "b.PNG", "C.bmp"}));

    SoftwareTeamPic pictures;
    EXPECT_EQ(pictures.size(), QSize(1280, 960));
    // The fourth entry repeats the first, which checks the wrap from the last picture.
    const QStringList order = {"a.jpg", "b.PNG", "C.bmp", "a.jpg"};
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(pictures.CurrentPath().endsWith(order[i])) << i;
        // The picture is stretched over the whole dialog.
        const QImage shown = pictures.palette().brush(pictures.backgroundRole()).texture().toImage();
        // The files are 64 by 48, so this size means a scaling by 20 in both directions.
        EXPECT_EQ(shown.size(), QSize(1280, 960));
        Click(&pictures, Qt::RightButton); // changes nothing
        EXPECT_TRUE(pictures.CurrentPath().endsWith(order[i]));
        Click(&pictures, Qt::LeftButton);
    }

    // Pictures removed past the index: the next click starts at the first.
    Click(&pictures, Qt::LeftButton); // now on C.bmp (index 2)
    // The loop's fourth click went from a.jpg to b.PNG, so one more reaches C.bmp.
    ASSERT_TRUE(pictures.CurrentPath().endsWith(QLatin1String("C.bmp")));
    QFile::remove(folder + QStringLiteral("/b.PNG"));
    QFile::remove(folder + QStringLiteral("/C.bmp"));
    // One file is left while the index is still 2, so the list has to be read again and the index
    // brought back into range.
    pictures.ShowPicture();
    EXPECT_TRUE(pictures.CurrentPath().endsWith(QLatin1String("a.jpg")));
}

TEST(SoftwareTeamPic, AnEmptyFolderShowsNothingAndClicksDoNothing)
{
    TempBase base;
    SoftwareTeamPic pictures;
    EXPECT_EQ(pictures.PictureCount(), 0);
    EXPECT_TRUE(pictures.CurrentPath().isEmpty());
    // With a count of zero there is no next picture, and the index has to stay at 0.
    Click(&pictures, Qt::LeftButton);
    EXPECT_EQ(pictures.CurrentPicture(), 0);
    EXPECT_TRUE(pictures.CurrentPath().isEmpty());
}

TEST(StlExport, NamesFoldersAndRefusals)
{
    // Without a study every export is refused with the export's reason, so the
    // path the dialog built shows in the message and nothing is written.
    struct NameCase
    {
        const char* name;
        QString typed;
        bool folderChosen;
        const char* title; // empty: no message
        QString fileName;  // the path's last part, when an export was tried
    };
    // The suffix is appended to whatever was typed: "part.stl" becomes "part.stl.stl", and two
    // blanks are a valid name. Only a truly empty text is refused by the dialog itself.
    const NameCase cases[] = {
        {"plain", QStringLiteral("part"), true, "Can not STL export", QStringLiteral("part.stl")},
        {"already .stl", QStringLiteral("part.stl"), true, "Can not STL export", QStringLiteral("part.stl.stl")},
        {"blanks", QStringLiteral("  "), true, "Can not STL export", QStringLiteral("  .stl")},
        {"empty", QString(), true, "File name is empty", QString()},
        {"folder cancelled", QStringLiteral("part"), false, "", QString()},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        Messages messages;
        StlExport dialog;
        int asked = 0;
        dialog.SetFolderChooser([&](QWidget*) {
            ++asked;
            return c.folderChosen ? out.path() : QString();
        });
        dialog.SetFolderOpener([](const QString&) { ADD_FAILURE() << "no folder opens after a failure"; });
        dialog.show();
        dialog.line_filename->setText(c.typed);
        dialog.OnBnclickedOK();
        EXPECT_TRUE(dialog.isVisible());
        // An empty name is refused before the folder is asked for; any other name asks exactly
        // once.
        EXPECT_EQ(asked, c.typed.isEmpty() ? 0 : 1);
        if (!*c.title) {
            EXPECT_TRUE(messages.list.empty());
        } else {
            // Must stop the test on a mismatch, because list[0] is read below.
            ASSERT_EQ(messages.list.size(), 1u);
            EXPECT_EQ(messages.list[0].first, QLatin1String(c.title));
        }
        if (!c.fileName.isEmpty()) {
            const QString path = out.path() + QLatin1Char('/') + c.fileName;
            EXPECT_TRUE(messages.list[0].second.startsWith(QStringLiteral("Error File : ") + path))
                << messages.list[0].second.toStdString();
            EXPECT_TRUE(messages.list[0].second.contains(QLatin1String("No study is open.")));
        }
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(dialog.progressBar->value(), 0);
    }
}
