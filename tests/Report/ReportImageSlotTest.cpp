#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Report/ImageImport/Layout1SelectDialog.h"
#include "Report/ImageView.h"
#include "Report/ReportFile.h"
#include "Report/ReportWidget.h"
#include "fixtures/HostileImages.h"
#include "fixtures/TempBase.h"
#include "Utils/ImageFileReader.h"

#include <QDate>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <functional>
#include <memory>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

// A report page names the files of its images. One that cannot be shown
// (missing, a folder, a FIFO, unreadable, cut off, a picture larger than
// any photograph) never blocks the page: its slot stays blank and the user
// is told which slot and which file.
using namespace solvane::test;

namespace {

struct Told
{
    QString title, text;
};

struct Messages
{
    std::vector<Told> told;
    Messages()
    {
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& title, const QString& text) {
            told.push_back({title, text});
            return QMessageBox::Ok;
        });
    }
    ~Messages() { solvane::SetMessageHandler({}); }
};

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What stands at a slot's path, by kind.
struct Hostile
{
    const char* what;
    std::function<void(const QString& path)> make;
};

std::vector<Hostile> HostileFiles(std::vector<std::unique_ptr<FifoFeeder>>& fifos)
{
    return {
        {"missing", [](const QString&) {}},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }},
        {"a FIFO", [&fifos](const QString& p) { fifos.push_back(std::make_unique<FifoFeeder>(p)); }},
        {"empty", [](const QString& p) { Write(p, QByteArray()); }},
        {"not a picture", [](const QString& p) { Write(p, "<SceneData/>"); }},
        {"a cut-off PNG", [](const QString& p) { const QByteArray b = Picture("PNG", 200, 150); Write(p, b.left(b.size() / 2)); }},
        {"a cut-off JPEG", [](const QString& p) { const QByteArray b = Picture("JPG", 200, 150); Write(p, b.left(b.size() / 2)); }},
        {"a cut-off BMP", [](const QString& p) { const QByteArray b = Picture("BMP", 200, 150); Write(p, b.left(b.size() / 2)); }},
        {"a PNG bomb", [](const QString& p) { Write(p, PngBomb(30000, 30000)); }},
    };
}

} // namespace

TEST(ReportImageSlot, AnImageThatCannotBeShownLeavesItsSlotBlankAndIsNamed)
{
    TempBase base;
    std::vector<std::unique_ptr<FifoFeeder>> fifos;
    for (const Hostile& h : HostileFiles(fifos)) {
        SCOPED_TRACE(h.what);
        const QString good = base.filePath(QStringLiteral("c/good.png"));
        Write(good, Picture("PNG", 80, 40));
        const QString bad = base.filePath(QStringLiteral("c/") + QString::fromLatin1(h.what) + ".png");
        h.make(bad);
        ReportRecord record;
        record.layout = 6;
        record.images[0] = good;
        record.images[1] = bad;
        record.images[2] = QStringLiteral(""); // a slot kept empty is no fault
        const QString file = base.filePath(QStringLiteral("page.xml"));
        Write(file, ReportFile::Write(record));

        Messages messages;
        ReportWidget page;
        page.resize(1200, 1000);
        page.show();
        ASSERT_TRUE(page.loadFile(file));
        EXPECT_TRUE(page.SlotView(1)->HasImage());
        EXPECT_FALSE(page.SlotView(2)->HasImage());
        EXPECT_FALSE(page.SlotView(3)->HasImage());
        ASSERT_EQ(messages.told.size(), 1u);
        const QString text = messages.told.front().text;
        EXPECT_TRUE(text.contains(QStringLiteral("Image 2, ") + QDir::toNativeSeparators(bad))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Image 1"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Image 3"))) << text.toStdString();
        // The page keeps naming the file, as it was saved.
        EXPECT_EQ(page.SlotPaths(2), QStringList{bad});

        // A layout change shows the slot again without a word.
        page.Layout1();
        page.Layout7();
        EXPECT_TRUE(page.SlotView(1)->HasImage());
        EXPECT_EQ(messages.told.size(), 1u);

        // Dropped from the capture list, the same file is named too.
        messages.told.clear();
        page.SlotView(4)->PlaceDroppedImage(bad);
        EXPECT_FALSE(page.SlotView(4)->HasImage());
        ASSERT_EQ(messages.told.size(), 1u);
        EXPECT_TRUE(messages.told.front().text.contains(QStringLiteral("Image 4, ") + QDir::toNativeSeparators(bad)));
        QDir(base.filePath("c")).removeRecursively();
    }
}

TEST(ReportImageSlot, AnImportThatCannotBeShownIsNotCopied)
{
    TempBase base;
    std::vector<std::unique_ptr<FifoFeeder>> fifos;
    const QString import = base.path() + "/Capture-Data/" + QDate::currentDate().toString("yyyyMMdd") + "/import";
    for (const Hostile& h : HostileFiles(fifos)) {
        SCOPED_TRACE(h.what);
        const QString bad = base.filePath(QStringLiteral("stick/") + QString::fromLatin1(h.what) + ".png");
        QDir().mkpath(base.filePath("stick"));
        h.make(bad);
        Messages messages;
        ReportWidget page;
        page.Layout7();
        page.m_strImportFilePath = bad;
        Layout7SelectDialog dialog(&page, &page);
        dialog.m_slotButtons[1]->click();
        dialog.SlotOk();
        EXPECT_TRUE(page.SlotPaths(2).isEmpty());
        ASSERT_EQ(messages.told.size(), 1u);
        EXPECT_TRUE(messages.told.front().text.contains(QDir::toNativeSeparators(bad)));
        EXPECT_TRUE(QDir(import).entryList(QDir::Files).isEmpty());
    }
}

// An imported picture is copied from the one checked read of it: the file is
// opened once, so nothing put under its name after the check (a FIFO,
// another file) can be what is copied; the copy holds the bytes that were
// checked, and a link is copied as the picture it names. One beyond the size
// limit of the page's pictures, or a link to one, is refused and named, and
// nothing lands in the import folder.
TEST(ReportImageSlot, AnImportIsCopiedFromItsOneCheckedRead)
{
    TempBase base;
    const QString import = base.path() + "/Capture-Data/" + QDate::currentDate().toString("yyyyMMdd") + "/import";
    const QByteArray png = Picture("PNG", 120, 90);
    const QString picture = base.filePath(QStringLiteral("stick/photo.png"));
    Write(picture, png);
    const QString link = base.filePath(QStringLiteral("stick/link.png"));
    ASSERT_TRUE(QFile::link(picture, link));
    const QString big = base.filePath(QStringLiteral("stick/big.jpg"));
    Write(big, Picture("JPG", 80, 60));
    {
        // The whole picture, then zeros beyond the limit (a sparse file).
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(solvane::kMaxImageFileBytes + 4096));
    }
    const QString bigLink = base.filePath(QStringLiteral("stick/big-link.jpg"));
    ASSERT_TRUE(QFile::link(big, bigLink));

    // Imports source into slot 2 of a fresh page; the copy's path, and how
    // often the file behind source was opened.
    const auto importOf = [&](const QString& source, const QString& behind, int* opens) {
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        EXPECT_GE(watch, 0);
        // Closes too: two opens in a row would be told as one.
        EXPECT_GE(::inotify_add_watch(watch, QFile::encodeName(behind).constData(), IN_OPEN | IN_CLOSE), 0);
        ReportWidget page;
        page.Layout7();
        page.m_strImportFilePath = source;
        Layout7SelectDialog dialog(&page, &page);
        dialog.m_slotButtons[1]->click();
        dialog.SlotOk();
        *opens = 0;
        alignas(struct inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
                *opens += (e->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(struct inotify_event) + e->len);
            }
        ::close(watch);
        return page.SlotPaths(2).isEmpty() ? QString() : page.SlotPaths(2).first();
    };

    for (const QString& source : {picture, link}) {
        SCOPED_TRACE(source.toStdString());
        Messages messages;
        int opens = 0;
        const QString copy = importOf(source, picture, &opens);
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_TRUE(messages.told.empty());
        EXPECT_EQ(opens, 1) << "the picture was opened again after its check";
        EXPECT_TRUE(copy.startsWith(import)) << copy.toStdString();
        EXPECT_FALSE(QFileInfo(copy).isSymLink());
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), png);
    }
    for (const QString& source : {big, bigLink}) {
        SCOPED_TRACE(source.toStdString());
        Messages messages;
        const QStringList before = QDir(import).entryList(QDir::Files);
        int opens = 0;
        EXPECT_TRUE(importOf(source, big, &opens).isEmpty());
        ASSERT_EQ(messages.told.size(), 1u);
        EXPECT_TRUE(messages.told.front().text.contains(QDir::toNativeSeparators(source)));
        EXPECT_TRUE(messages.told.front().text.contains(QStringLiteral("larger than")))
            << messages.told.front().text.toStdString();
        EXPECT_EQ(QDir(import).entryList(QDir::Files), before);
    }
}
