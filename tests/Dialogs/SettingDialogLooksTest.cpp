/*
 * Renders the settings dialog page by page and samples pixels to show that pictures are drawn
 * where a missing one would leave a flat background colour. At maps a point of a child widget into
 * the grabbed image, and IsColour compares the pixel with that background. When
 * SOLVANE_SCREENSHOT_DIR is set, the grabs are also saved and the second pass runs under the
 * Korean translator; otherwise both passes show untranslated captions. A second test compares
 * label texts after their markup is stripped.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTranslator>

#include "Dialogs/SettingDialogEnv.h"

using namespace dialogtest;

namespace {

// Hangul for the dialog's captions: shows whether Korean texts fit their
// places. Only for the pictures a reviewer looks at.
class SampleKorean : public QTranslator
{
public:
    // A null string means no translation here, so Qt goes on to the source text. That is the
    // answer for other contexts and for captions without an entry.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "SettingDialog") != 0)
            return QString();
        static const QMap<QString, QString> words = {
            {"Image", "영상"},           {"Color Preset", "색상 프리셋"}, {"MPR Thickness", "MPR 두께"},
            {"None", "없음"},            {"Mild", "약하게"},             {"Hard", "강하게"},
            {"Shapen Filter", "선명 필터"}, {"Use Default", "기본값 사용"}, {"Contrast", "대비"},
            {"Silce Width:", "단면 폭:"}, {"Silce Thickness:", "단면 두께:"}, {"Silice Interval:", "단면 간격:"},
            {"Cross Slice", "단면"},      {"Implant", "임플란트"},        {"Cross", "단면"},
            {"Layout", "레이아웃"},       {"Tooth Numbering", "치아 번호 체계"}, {"Tool Tip", "도구 설명"},
            {"Show Tool Tip", "도구 설명 표시"}, {"Language", "언어"},     {"Clinic Name", "병원 이름"},
            {"Phone Number", "전화번호"}, {"Address", "주소"},            {"Clinic Info", "병원 정보"},
            {"File", "파일"},             {"Open", "열기"},               {"Save", "저장"},
            {"Annotation", "주석"},       {"Arrow", "화살표"},            {"Circle", "원"},
            {"Text", "텍스트"},           {"Measurement", "측정"},        {"Polygon", "다각형"},
            {"Clip", "자르기"},           {"Flip", "뒤집기"},             {"2D Distance", "2D 거리"},
            {"2D Angle", "2D 각도"},      {"Line Profile", "라인 프로파일"}, {"Capture", "캡처"},
            {"Full Area", "전체 영역"},   {"Free Area", "자유 영역"},     {"Frame Area", "프레임 영역"},
            {"Thumbnail View", "썸네일 보기"}, {"Etc", "기타"},           {"Setting", "설정"},
            {"Add Fixture", "픽스처 추가"}};
        const QString word = QString::fromUtf8(source);
        // A rich text caption has its word between tags, so the word is searched with the
        // enclosing brackets and swapped inside the markup. The brackets on both sides keep Cross
        // from matching within Cross Slice.
        for (auto it = words.cbegin(); it != words.cend(); ++it) {
            if (word.contains(QStringLiteral(">%1<").arg(it.key())))
                return QString(word).replace(QStringLiteral(">%1<").arg(it.key()), QStringLiteral(">%1<").arg(it.value()));
            if (word == it.key())
                return it.value();
        }
        return QString();
    }
};

// img must be a grab of root at one image pixel per widget unit, since p is merely shifted by the
// place of w in root.
QRgb At(const QImage& img, QWidget* root, QWidget* w, QPoint p)
{
    return img.pixel(w->mapTo(root, p));
}

// Allows 2 steps per channel: 25, 30, 35 still counts as 23, 30, 37, but a red of 26 does not.
bool IsColour(QRgb px, int r, int g, int b)
{
    return qAbs(qRed(px) - r) <= 2 && qAbs(qGreen(px) - g) <= 2 && qAbs(qBlue(px) - b) <= 2;
}

} // namespace

TEST(SettingDialogLooks, PagesShowTheirDrawnImages)
{
    const QByteArray shots = qgetenv("SOLVANE_SCREENSHOT_DIR");
    for (const bool korean : {false, true}) {
        SCOPED_TRACE(korean ? "Korean" : "English");
        SampleKorean sample;
        // Installed before Open builds the dialog, so captions looked up during its construction
        // are already translated.
        if (korean && !shots.isEmpty())
            QCoreApplication::installTranslator(&sample);
        SettingsEnv env;
        env.Set(QStringLiteral("ClinicAddress"), QStringLiteral("12 Harbour Road\nSpringfield"));
        SettingDialog& d = env.Open();
        d.show();
        for (int page = 0; page < 4; ++page) {
            d.ui.SettingListWidget->setCurrentRow(page);
            // Fatal, because the samples below would otherwise look at the wrong page.
            ASSERT_EQ(d.ui.SettingStackWidget->currentIndex(), page);
            QCoreApplication::processEvents();
            const QImage img = d.grab().toImage();
            if (!shots.isEmpty())
                img.save(QStringLiteral("%1/settings-%2-%3.png")
                             .arg(QString::fromLocal8Bit(shots), korean ? "ko" : "en")
                             .arg(page));
            // The page list shows its pictures, not the bare list colour.
            QListWidgetItem* item = d.ui.SettingListWidget->item(page);
            // The rectangle is in viewport coordinates, so the sample is mapped from the viewport
            // and not from the list widget.
            const QRect r = d.ui.SettingListWidget->visualItemRect(item);
            EXPECT_FALSE(IsColour(At(img, &d, d.ui.SettingListWidget->viewport(), r.center()), 23, 30, 37));
            if (page == 0) {
                // A combo face and a layout picture are drawn.
                EXPECT_FALSE(IsColour(At(img, &d, d.ui.m_cboColorPreset, QPoint(30, 8)), 58, 58, 58));
                EXPECT_FALSE(IsColour(At(img, &d, d.ui.label_36, QPoint(79, 47)), 23, 30, 37));
            }
            if (page == 3) {
                EXPECT_FALSE(IsColour(At(img, &d, d.ui.m_btnOpen, QPoint(4, 11)), 23, 30, 37));
            }
        }
        d.hide();
        // Does nothing on a pass where the translator was not installed.
        QCoreApplication::removeTranslator(&sample);
    }
}

// The image page's labels read as the dialog has always spelt them.
TEST(SettingDialogLooks, TheImagePageLabelsKeepTheirSpelling)
{
    SettingsEnv env;
    SettingDialog& d = env.Open();
    const struct
    {
        QLabel* label;
        const char* text;
    } cases[] = {{d.ui.label_46, "Shapen Filter"},
                 {d.ui.m_labelSliceWidth, "Silce Width:"},
                 {d.ui.m_labelSliceThickness, "Silce Thickness:"},
                 {d.ui.m_labelSliceInterval, "Silice Interval:"}};
    for (const auto& c : cases) {
        // Label texts may hold markup; the document reduces them to what a reader sees.
        QTextDocument shown;
        shown.setHtml(c.label->text());
        EXPECT_EQ(shown.toPlainText().toStdString(), c.text);
    }
}
