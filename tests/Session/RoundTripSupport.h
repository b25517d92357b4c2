#pragma once
// The round trips of the session tests: a thing done and undone through the
// real window must leave the screen as it was. One window per test; the
// pictures are read from the screen, as the user sees them.
#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "SampleWindow.h"
#include "fixtures/ScreenInk.h"

namespace sessiontest {

// Pixels of two pictures that differ by more than a few levels; margin
// pixels along the edges are not looked at (a view's frame marks the view
// last pointed at).
inline int DifferingPixels(const QImage& a, const QImage& b, int margin = 0)
{
    return solvane::test::DifferingPixels(a, b, margin, 24);
}

// Waits, turning the event loop, until done holds; false once the generous
// time is up.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    return QTest::qWaitFor(done, timeoutMs);
}

class RoundTripWindow : public SampleWindow
{
protected:
    // Share of the points along the segment (its ends left out) where the
    // screen changed within two pixels.
    static double DrawnAlong(const QImage& before, const QImage& after, QPoint a, QPoint b)
    {
        int drawn = 0, n = 0;
        for (double t = 0.15; t <= 0.851; t += 0.025, ++n) {
            const QPoint p = a + (b - a) * t;
            bool changed = false;
            for (int dy = -2; dy <= 2 && !changed; ++dy)
                for (int dx = -2; dx <= 2 && !changed; ++dx) {
                    const QPoint q = p + QPoint(dx, dy);
                    if (!before.rect().contains(q))
                        continue;
                    const QRgb u = before.pixel(q), v = after.pixel(q);
                    changed = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                        std::abs(qBlue(u) - qBlue(v))})
                              > 40;
                }
            drawn += changed;
        }
        return n ? double(drawn) / n : 0;
    }

    enum Space { Mpr, Panorama, Implant, Cross };

    static const char* SpaceName(Space s)
    {
        switch (s) {
        case Mpr: return "MPR";
        case Panorama: return "IMPLANT (panorama)";
        case Implant: return "IMPLANT (implant)";
        case Cross: return "Cross";
        }
        return "";
    }

    // The work space as the user reaches it: its tab, or the panorama tab in
    // the mode wanted. The window is made active for the keys.
    void Enter(Space s)
    {
        switch (s) {
        case Mpr: ClickTab(1); break;
        case Cross: ClickTab(2); break;
        case Panorama:
            ClickTab(0);
            SelectPanoramaWorkspace();
            break;
        case Implant:
            ClickTab(0);
            SelectImplantWorkspace();
            break;
        }
        QApplication::setActiveWindow(window.get());
        Settle(100);
    }

    QWidget* Page() const { return window->GetUi().MainTabWidgetContainer->currentWidget(); }

    // The window as the screen shows it once the event loop drew what changed.
    QImage Seen()
    {
        Settle(80);
        return Screen();
    }

    // Waits until the screen matches the picture (a few pixels may differ:
    // the frame of the view last pointed at); keeps both where shots are kept.
    ::testing::AssertionResult ComesBackTo(const QImage& before, const QString& what)
    {
        const int allowed = before.width() * before.height() / 500;
        QImage now;
        const bool same = WaitUntil([&] {
            now = Seen();
            return DifferingPixels(now, before) <= allowed;
        });
        if (same)
            return ::testing::AssertionSuccess();
        const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
        if (!dir.isEmpty()) {
            QString name = what;
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            before.save(QDir(dir).filePath(name + "-before.png"));
            now.save(QDir(dir).filePath(name + "-after.png"));
        }
        return ::testing::AssertionFailure() << what.toStdString() << ": " << DifferingPixels(now, before)
                                             << " pixels differ from before";
    }

    // Keeps the screen under this name where shots are kept.
    void Keep(const QString& name) { Shot(name); }

    void PressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key(key), mods);
        Settle(80);
    }

    // A key sequence as the settings spell it ("Ctrl+O").
    void PressKeys(const QString& keys)
    {
        QApplication::setActiveWindow(window.get());
        QTest::keySequence(window.get(), QKeySequence(keys));
        Settle(80);
    }

    // A drag of the left button in steps, as the hand moves.
    static void Drag(QWidget* w, QPoint from, QPoint to)
    {
        Mouse(w, QEvent::MouseMove, from);
        Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k)
            Mouse(w, QEvent::MouseMove, from + (to - from) * k / 4, Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton);
        Settle(80);
    }

    // The tool panel's Measurement(2D) group opened, its buttons at full size.
    void OpenMeasureGroup()
    {
        QPushButton* distance = Buttons().m_pBtnDistance;
        if (distance->isVisible() && distance->height() > 40)
            return;
        Press(window->GetMainToolManager()->m_ui.Button_2DMeasurement, QStringLiteral("Measurement(2D)"));
        ASSERT_TRUE(WaitUntil([distance] { return distance->isVisible() && distance->height() > 40; }));
        Settle(600);
    }

    // The message box the next step opens answered Ok (any other dialog closed).
    static void AnswerNextBoxOk()
    {
        WhenModal([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && box->button(QMessageBox::Ok))
                box->button(QMessageBox::Ok)->click();
            else
                modal->close();
        });
    }

    // A user's click on a button: it must be on the screen to be clicked.
    void Press(QAbstractButton* b, const QString& what)
    {
        ASSERT_TRUE(b) << what.toStdString();
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << what.toStdString() << " is not there to click";
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        Settle(80);
    }
};

} // namespace sessiontest
