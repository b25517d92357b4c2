#pragma once
// What the session tests share: the build's data below a base folder, a
// settling event loop and answers to modal dialogs.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Common/RenderScheduler.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"

namespace sessiontest {

inline QString BuiltData()
{
    return QDir(QFile::decodeName(qgetenv("SOLVANE_BINARY_DIR"))).filePath("Data");
}

// The catalogue, its models and the manipulator meshes of the build, where
// the program looks for them below its base folder.
inline void CopyData(const QString& base)
{
    const QDir from(BuiltData());
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QStringLiteral("/SampleStudy/")))
            continue;
        const QString target = QDir(base).filePath("Data/" + from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    // The paths follow this test's base, not the one an earlier test left.
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
    const QString catalogue = ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
    QDir().mkpath(catalogue);
    const QString scripts = QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath("resources/catalogue");
    for (const char* name : {"ImplantDBTableScript.sql", "ImplantDBDataScript.sql"}) {
        QFile::remove(QDir(catalogue).filePath(name));
        QFile::copy(QDir(scripts).filePath(name), QDir(catalogue).filePath(name));
    }
}

// Every shown view has drawn what it was asked for, no full frame is owed,
// and the screen shows those frames: no entry cover holds up the picture of
// what was there before (a busy machine keeps it up for seconds), and what it
// held back has been presented.
inline bool ViewsAtRest()
{
    const RenderScheduler& scheduler = RenderScheduler::Instance();
    const solvaneApp* app = GetApp();
    const gfx::Device* device = app ? app->m_pDevice.get() : nullptr;
    return !scheduler.IsSettling() && scheduler.PendingCount(true) == 0
        && (!device || (!device->presentsHeld() && device->owedPresentCount() == 0));
}

// Lets the program run for ms as its own event loop would: asleep between
// events, woken by a timer at the end. A busy loop here took a core from the
// areas running beside it. With the views drawing on demand, as the program
// draws them, it goes on until every shown view has drawn what it was asked
// for and no full frame is owed, however late a slow machine gets there: what
// the test reads next is the screen at rest.
inline void Settle(int ms = 60)
{
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.setSingleShot(true);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (qint64 left = ms - t.elapsed(); left > 0; left = ms - t.elapsed()) {
        wake.start(int(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    RenderScheduler& scheduler = RenderScheduler::Instance();
    if (scheduler.GetMode() != RenderScheduler::Mode::OnDemand)
        return;
    // Long work under way (a dialog it opened turns this loop) draws only
    // once it is over.
    const QDeadlineTimer deadline(120000);
    while (!scheduler.IsHeld() && !ViewsAtRest() && !deadline.hasExpired()) {
        wake.start(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Turns of the event loop, with the views drawing on demand, until no full
// frame is owed and no shown view waits to draw, however late a slow machine
// gets there, and no frame has reached the screen for quietMs (late exposes,
// layouts); false when they did not come to rest.
inline bool RestOnDemand(int quietMs)
{
    RenderScheduler& scheduler = RenderScheduler::Instance();
    QElapsedTimer quiet;
    quiet.start();
    const QDeadlineTimer deadline(120000);
    const QMetaObject::Connection c =
        QObject::connect(&scheduler, &RenderScheduler::FramesPresented, [&quiet] { quiet.restart(); });
    while ((!ViewsAtRest() || quiet.elapsed() < quietMs) && !deadline.hasExpired())
        Settle(10);
    QObject::disconnect(c);
    return ViewsAtRest();
}

// Whether the window the widget is on has been mapped by the X server and
// exposed. A window is visible to Qt as soon as show() is called, but the
// server maps it later, and Qt gives it the focus only then: one closed in
// between makes the server refuse that focus (a BadMatch on the console).
inline bool OnScreen(const QWidget* w)
{
    const QWidget* top = w ? w->window() : nullptr;
    return top && top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed();
}

// Without a window manager nobody gives the focus back to the window a
// dialog was opened over once the dialog is gone: the focus falls to the
// desktop and the window no longer takes keys. This stands in for one.
class FocusBackOnHide : public QObject
{
public:
    FocusBackOnHide(QWidget* dialog, QWidget* back) : QObject(dialog), m_back(back) { dialog->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && watched == parent()) {
            if (m_back && m_back->isVisible())
                m_back->activateWindow();
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_back;
};

// Runs answer on the widget find gives once it is on the screen (polled, as
// the next step may open it in a loop of its own). A dialog answered gives
// the focus back to the window it was opened over when it goes.
inline void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> answer, bool focusBack = false)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, find, answer, focusBack] {
        QWidget* shown = find();
        if (!shown || !shown->isVisible() || !OnScreen(shown))
            return;
        timer->stop();
        timer->deleteLater();
        if (focusBack && shown->parentWidget())
            new FocusBackOnHide(shown->window(), shown->parentWidget()->window());
        answer(shown);
    });
    timer->start();
}

// Runs answer on the modal dialog the next step opens, once it is up.
inline void WhenModal(std::function<void(QWidget*)> answer)
{
    WhenShown([] { return QApplication::activeModalWidget(); }, std::move(answer), true);
}

// Runs answer on the popup (a menu) the next step opens, once it is up.
inline void WhenPopup(std::function<void(QWidget*)> answer)
{
    WhenShown([] { return QApplication::activePopupWidget(); }, std::move(answer));
}

} // namespace sessiontest
