#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Report/ImageImport/Layout1SelectDialog.h"
#include "Report/ImageView.h"
#include "Report/ReportFile.h"
#include "Report/ReportWidget.h"
#include "fixtures/HostileImages.h"
#include "fixtures/TempBase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <functional>
#include <memory>
#include <vector>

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
