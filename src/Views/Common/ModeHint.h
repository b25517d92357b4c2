#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

// A line of text over the bottom of a view saying what the view waits for and
// how the wait ends (a fixture to place, a curve or a nerve being drawn).
// Modes start and end in many places (buttons, dialogs, the views, undo, a
// study closing), so the hint follows the state it is given rather than each
// of them: it asks for its text a few times a second and when the view moves.
class ModeHint : public QLabel
{
    Q_OBJECT

public:
    // text gives the hint for the present state, empty when the view waits
    // for nothing; owner keeps the hint while the view has no frame yet;
    // marks gives what the view draws that the hint should leave in sight
    // (the orientation glyph), in the view's client pixels.
    ModeHint(QWidget* view, std::function<QString()> text, QWidget* owner,
             std::function<std::vector<QRect>()> marks = {});

    // The hints of the waiting modes, one wording for every view.
    static QString PlaceFixtureText();
    static QString DrawCurveText();
    static QString DrawNerveText();

    // Shows, places or hides the hint for the present state.
    void Refresh();
    QWidget* View() const { return m_view; }

    // The panels and buttons floating over view (its visible siblings that
    // overlap it, hints aside), in view's client pixels.
    static std::vector<QRect> FloatingPanels(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect Place(const QRect& viewGeometry) const;

    QPointer<QWidget> m_view;
    std::function<QString()> m_text;
    std::function<std::vector<QRect>()> m_marks;
    QTimer m_timer;
};
