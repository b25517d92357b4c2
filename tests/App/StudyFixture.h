#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomParser.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/Volume.h"
#include "fixtures/DicomPhantom.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "AppMessages.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace studytest {

struct Message
{
    QString title;
    QString text;
};

// An application object with its device, renderers and the main window's
// work spaces, as after start-up; the file dialog and message boxes answered
// by the test.
class StudyEnv
{
public:
    // prepare runs on the base folder before the main window is made.
    explicit StudyEnv(gfx::Device::Mode mode = gfx::Device::Mode::Gl,
                      const std::function<void(const solvane::test::TempBase&)>& prepare = {})
    {
        QDir(base.path()).mkpath(QStringLiteral("Data"));
        if (prepare)
            prepare(base);
        SetApp(&app);
        static bool formatInstalled = false;
        if (mode == gfx::Device::Mode::Gl && !formatInstalled) {
            gfx::Device::installDefaultFormat();
            formatInstalled = true;
        }
        app.m_pDevice = std::make_unique<gfx::Device>(mode);
        for (int i = 0; i < 2; ++i) {
            app.m_pVolume[i] = new solvane::Volume;
            app.m_pCamera[i] = new ViewCamera;
        }
        // Answered before the window exists: its set-up may report too.
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& title, const QString& text) {
            messages.push_back({title, text});
            return QMessageBox::Ok;
        });
        solvane::SetOpenFileDialog([this](const QString& caption, const QString& start, const QString& filter) {
            dialogCalls.push_back({caption, start, filter});
            return dialogAnswer;
        });
        viewer = std::make_unique<solvaneViewer>();
        viewer->InitWorkspaces();
    }

    ~StudyEnv()
    {
        app.CloseStudy();
        solvane::SetMessageHandler(nullptr);
        solvane::SetOpenFileDialog(nullptr);
        viewer.reset();
        SetApp(nullptr);
    }

    bool deviceValid() const { return app.m_pDevice && app.m_pDevice->isValid(); }

    solvane::test::TempBase base;
    solvaneApp app;
    std::unique_ptr<solvaneViewer> viewer;
    std::vector<Message> messages;
    std::vector<QStringList> dialogCalls;
    QString dialogAnswer;
};

// Writes a phantom series into a folder of its own below root; the path of
// its first slice.
inline QString WriteSeries(const QTemporaryDir& root, const QString& name,
                           const solvane::test::PhantomSpec& spec)
{
    const QString folder = QDir(root.path()).filePath(name);
    const QStringList files = solvane::test::DicomPhantom::Write(spec, folder);
    EXPECT_FALSE(files.isEmpty()) << name.toStdString();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace studytest
