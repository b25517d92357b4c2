#include "Utils/FileTree.h"
#include "Utils/VolumeData.h"
#include "Views/Render/MarchingCubePoly.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include <csignal>
#include <unistd.h>

// A surface export stopped at any step (the process killed) leaves either
// no file under the chosen name or the whole file, and the name stays free
// for the next export when nothing was put there.
using namespace solvane;

namespace {

// A ball of bone in a small study.
struct Ball
{
    std::unique_ptr<VData> volume;
    SurfaceSource source;
    Ball()
    {
        constexpr int n = 24;
        const std::size_t count = std::size_t(n) * n * n;
        std::unique_ptr<unsigned short[]> voxels(new unsigned short[count]);
        const double c = (n - 1) / 2.0;
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
                    voxels[std::size_t(x) + std::size_t(n) * (std::size_t(y) + std::size_t(n) * std::size_t(z))] =
                        d <= 7.2 ? 2000 : 0;
                }
        volume = std::make_unique<VolumeData<unsigned short>>(std::move(voxels), count, false);
        source.volume = volume.get();
        source.dims[0] = source.dims[1] = source.dims[2] = n;
        source.spacing[0] = source.spacing[1] = source.spacing[2] = 0.1f;
        source.slope = 1.0;
        source.intercept = -1024.0;
    }
};

bool Export(const QString& path, QProgressBar* bar, QString* why)
{
    Ball ball;
    return MarchingCubePoly::GetInstance().ExportSurfaceStl(ball.source, path, 0, bar, 1000.0f, why);
}

// Whole: as long as its header's triangle count says, and not empty.
bool WholeStl(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    if (all.size() < 84)
        return false;
    quint32 count = 0;
    std::memcpy(&count, all.constData() + 80, 4);
    return count > 0 && all.size() == 84 + 50 * qint64(count);
}

// Runs an export to path in a process of its own, killed at the step.
bool KillExportAt(int step, const QString& path)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOLVANE_STL_KILL_AT"), QString::number(step));
    env.insert(QStringLiteral("SOLVANE_STL_PATH"), path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StlStop.KilledExport")});
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::CrashExit;
}

} // namespace

// Run by the test below in a process of its own, which it kills at a step.
TEST(StlStop, KilledExport)
{
    const QByteArray step = qgetenv("SOLVANE_STL_KILL_AT");
    if (step.isEmpty())
        GTEST_SKIP() << "run by StlStop.AtAnyStepTheNameHoldsNothingOrTheWholeFile";
    QProgressBar bar;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
        if (value >= step.toInt())
            ::kill(::getpid(), SIGKILL);
    });
    QString why;
    Export(qEnvironmentVariable("SOLVANE_STL_PATH"), &bar, &why);
}

TEST(StlStop, AtAnyStepTheNameHoldsNothingOrTheWholeFile)
{
    QTemporaryDir dir;
    // The steps of the bar: before the surface, while it is smoothed, just
    // before the file is written, and once it is written.
    for (int step : {2, 50, 95, 100}) {
        SCOPED_TRACE(step);
        const QString path = dir.filePath(QStringLiteral("jaw%1.stl").arg(step));
        ASSERT_TRUE(KillExportAt(step, path));

        if (QFileInfo::exists(path)) {
            EXPECT_TRUE(WholeStl(path)) << "a cut-off file under the chosen name";
            continue;
        }
        // Nothing under the name: the next export to it goes through.
        QString why;
        EXPECT_TRUE(Export(path, nullptr, &why)) << why.toStdString();
        EXPECT_TRUE(WholeStl(path));
    }

    // A stopped export leaves its temporary file, and the next export clears
    // it (the second stopped one cleared the first's), but not what a live
    // writer holds, nor what is no file of ours.
    for (int step : {2, 50})
        ASSERT_TRUE(KillExportAt(step, dir.filePath(QStringLiteral("again%1.stl").arg(step))));
    const QStringList hidden = {QStringLiteral(".sv-*")};
    const QDir::Filters all = QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    ASSERT_EQ(QDir(dir.path()).entryList(hidden, all).size(), 1);
    QByteArray live;
    QString why;
    const int held = CreateFileBeside(QFile::encodeName(dir.filePath("other.stl")), &live, &why);
    ASSERT_GE(held, 0) << why.toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".sv-folder00")));
    EXPECT_TRUE(Export(dir.filePath(QStringLiteral("last.stl")), nullptr, &why)) << why.toStdString();
    QStringList left = QDir(dir.path()).entryList(hidden, all);
    QStringList kept = {QStringLiteral(".sv-folder00"), QFileInfo(QFile::decodeName(live)).fileName()};
    left.sort();
    kept.sort();
    EXPECT_EQ(left, kept);
    ::close(held);
}
