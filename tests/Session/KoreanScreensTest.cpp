// The Korean interface on the sample study, as a Korean-speaking clinician
// reads it: every panel button's tooltip and every dialog shows no English
// but names, units, file formats and orientation letters. Sheets of what was
// read are written when SOLVANE_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>

#include <functional>
#include <memory>

#include "DB/Framework/AddFixtureDialog.h"
#include "Dialogs/AboutDialog.h"
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/ReleaseNote.h"
#include "Dialogs/SettingDialog.h"
#include "Dialogs/StlExport.h"
#include "Dialogs/VolumeMeasureDialog.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectSaveDlg.h"
#include "Report/ReportExport.h"
#include "Report/ReportManager.h"
#include "Report/ReportSaveDlg.h"
#include "KoreanSampleWindow.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "fixtures/TextLayout.h"

namespace {

using namespace sessiontest;

// Words that read the same in Korean: units, formats, standards, the
// program's and the sample's names, and the mark of a study field the study
// did not give.
bool SameInKorean(const QString& word)
{
    static const QSet<QString> words = {
        QStringLiteral("mm"),   QStringLiteral("cm"),    QStringLiteral("CC"),   QStringLiteral("cc"),
        QStringLiteral("NULL"), QStringLiteral("HU"),    QStringLiteral("kVp"),
        QStringLiteral("KVP"),  QStringLiteral("mA"),    QStringLiteral("px"),   QStringLiteral("MPR"),
        QStringLiteral("DICOM"), QStringLiteral("DICOMDIR"), QStringLiteral("STL"), QStringLiteral("PDF"),
        QStringLiteral("JPEG"), QStringLiteral("JPG"),   QStringLiteral("PNG"),  QStringLiteral("FDI"),
        QStringLiteral("UNS"),  QStringLiteral("CT"),    QStringLiteral("CBCT"), QStringLiteral("ID"),
        QStringLiteral("solvaneViewer"), QStringLiteral("SAMPLE"), QStringLiteral("PHANTOM")};
    return words.contains(word);
}

// The English words of a text: runs of two or more Latin letters not on the
// list, file extensions (".stl") aside.
QStringList EnglishWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("(?<![.A-Za-z])[A-Za-z]{2,}"));
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (!SameInKorean(w))
            out << w;
    }
    return out;
}

// Every text a reader meets in a window: its title, labels, buttons, group
// titles, tabs, column heads, placeholders and tooltips.
QStringList ReadTexts(QWidget* top)
{
    QStringList texts{top->windowTitle()};
    for (const texttest::ShownText& t : texttest::ShownTexts(top))
        texts << t.text;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top))
            continue;
        texts << w->toolTip();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                texts << bar->tabText(i);
        if (auto* h = qobject_cast<QHeaderView*>(w))
            if (h->model())
                for (int i = 0; i < (h->orientation() == Qt::Horizontal ? h->model()->columnCount()
                                                                          : h->model()->rowCount());
                     ++i)
                    texts << h->model()->headerData(i, h->orientation()).toString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            texts << e->placeholderText();
    }
    texts.removeAll(QString());
    return texts;
}

class KoreanScreens : public KoreanSampleWindow
{
protected:
    static QString ShotsDir() { return qEnvironmentVariable("SOLVANE_SHOTS_DIR"); }
};

} // namespace

TEST_F(KoreanScreens, PanelTooltipsAreKorean)
{
    for (const PanelGroup& g : PanelGroups()) {
        SCOPED_TRACE(g.name.toStdString());
        const QList<QAbstractButton*> buttons = FacedButtons(g.root);
        ASSERT_GT(buttons.size(), 5);
        for (QAbstractButton* b : buttons) {
            const QStringList english = EnglishWords(b->toolTip() + QLatin1Char(' ') + b->text());
            EXPECT_TRUE(english.isEmpty()) << "\"" << b->toolTip().toStdString() << "\" / \""
                                           << b->text().toStdString() << "\": " << english.join(' ').toStdString();
        }
        if (!ShotsDir().isEmpty())
            FaceSheet(g).save(QDir(ShotsDir()).filePath(QStringLiteral("ko-faces-%1.png").arg(g.file)));
    }
}

TEST_F(KoreanScreens, DialogsAreKorean)
{
    ReportWidget* page = window->GetReportManager() ? window->GetReportManager()->GetReportWidget() : nullptr;
    ASSERT_TRUE(page);
    QWidget* parent = window.get();
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"settings", [parent] { return new SettingDialog(parent); }},
        {"add-fixture", [this, parent] { return new AddFixtureDialog(parent, Manager()); }},
        {"stl-export", [parent] { return new StlExport(parent); }},
        {"project-save", [parent] { return new ProjectSaveDlg(parent); }},
        {"project-open", [parent] { return new ProjectLoad(parent); }},
        {"report-save", [page, parent] { return new ReportSaveDlg(page, parent); }},
        {"report-export", [page, parent] { return new ReportExport(page, parent); }},
        {"about", [parent] { return new AboutDialog(parent); }},
        {"release-note", [parent] { return new ReleaseNote(parent); }},
    };
    QList<QPair<QString, QPixmap>> shots;
    const auto read = [&shots](const QString& name, QDialog* d) {
        SCOPED_TRACE(name.toStdString());
        d->show();
        Settle(150);
        for (const QString& text : ReadTexts(d)) {
            const QStringList english = EnglishWords(text);
            EXPECT_TRUE(english.isEmpty()) << "\"" << text.toStdString() << "\": " << english.join(' ').toStdString();
        }
        shots << qMakePair(name, d->grab());
        d->hide();
    };
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> d(make());
        read(QString::fromLatin1(name), d.get());
    }
    // The window's own dialogs, on the open study.
    ASSERT_TRUE(window->GetTransferFunctionsDialog());
    window->GetTransferFunctionsDialog()->ShowEditor();
    read(QStringLiteral("transfer-functions"), window->GetTransferFunctionsDialog());
    if (VolumeMeasureDialog* volume = window->GetVolumeMeasureDialog()) {
        Panel()->OnBnClickedVolumeMeasureButton();
        read(QStringLiteral("volume-measure"), volume);
    }
    if (DicomCropDialog* crop = window->GetDicomCropDialog()) {
        // With the slice views lent, as the settings dialog opens it; closing gives them back.
        crop->AttachMPRViews();
        read(QStringLiteral("dicom-crop"), crop);
        crop->show();
        crop->close();
    }

    // The study's open dialog, Qt's own file dialog with our folder button.
    solvane::SetOpenFileDialog(nullptr);
    QStringList openTexts;
    QPixmap openShot;
    WhenModal([&](QWidget* modal) {
        Settle(150);
        openTexts = ReadTexts(modal);
        openShot = modal->grab();
        static_cast<QDialog*>(modal)->reject();
    });
    window->GetUi().m_btnMainOpen->click();
    Settle(200);
    ASSERT_FALSE(openTexts.isEmpty()) << "no open dialog came up";
    for (const QString& text : openTexts) {
        const QStringList english = EnglishWords(text);
        EXPECT_TRUE(english.isEmpty()) << "open dialog \"" << text.toStdString() << "\": "
                                       << english.join(' ').toStdString();
    }
    shots << qMakePair(QStringLiteral("open-study"), openShot);

    if (ShotsDir().isEmpty())
        return;
    // One sheet, two dialogs a row, each at half size at most.
    const int cell = 720;
    QImage sheet(2 * cell + 30, ((shots.size() + 1) / 2) * (cell * 3 / 4 + 30) + 10, QImage::Format_RGB32);
    sheet.fill(QColor(24, 29, 34));
    QPainter p(&sheet);
    p.setPen(Qt::white);
    for (int i = 0; i < shots.size(); ++i) {
        const QPoint at(10 + (i % 2) * (cell + 10), 10 + (i / 2) * (cell * 3 / 4 + 30));
        p.drawText(QRect(at, QSize(cell, 20)), Qt::AlignLeft | Qt::AlignVCenter, shots[i].first);
        QPixmap pm = shots[i].second;
        if (pm.width() > cell || pm.height() > cell * 3 / 4)
            pm = pm.scaled(cell, cell * 3 / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(at + QPoint(0, 22), pm);
        shots[i].second.save(QDir(ShotsDir()).filePath(QStringLiteral("ko-dialog-%1.png").arg(shots[i].first)));
    }
    p.end();
    sheet.save(QDir(ShotsDir()).filePath(QStringLiteral("ko-dialogs.png")));
}
