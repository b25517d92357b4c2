#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

#include "App/ViewerProgram.h"
#include "fixtures/DicomPhantom.h"

namespace {

bool waitFinished(QProcess& p, int ms)
{
    QDeadlineTimer deadline(ms);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        p.waitForFinished(50);
    return p.state() == QProcess::NotRunning;
}

// The viewer's own runtime folder (its lock and socket) and no leak report.
QProcessEnvironment ViewerEnvironment(const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? QString("detect_leaks=0") : asan + ":detect_leaks=0");
    return env;
}

// A second plain start hands over to the running viewer and ends, saying so
// with status 2, instead of running beside it (both would write the
// configuration file).
TEST(StartupProcess, SecondPlainStartHandsOverAndExits)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString program = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QTemporaryDir runtime;
    const QProcessEnvironment env = ViewerEnvironment(runtime.path());

    QProcess first;
    QProcessEnvironment firstEnv = env;
    const QString rules = env.value("QT_LOGGING_RULES");
    firstEnv.insert("QT_LOGGING_RULES", (rules.isEmpty() ? QString() : rules + ";") + "solvane.instance.debug=true");
    first.setProcessEnvironment(firstEnv);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, QStringList());
    ASSERT_TRUE(first.waitForStarted(30000));
    // The running instance listens once it is up, however long a busy
    // machine makes that take.
    QByteArray firstSaid;
    while (!firstSaid.contains("Listening on") && !firstSaid.contains("Cannot listen")
           && first.state() == QProcess::Running) {
        first.waitForReadyRead(50);
        firstSaid += first.readAll();
    }
    ASSERT_EQ(first.state(), QProcess::Running) << firstSaid.constData();
    ASSERT_TRUE(firstSaid.contains("Listening on")) << firstSaid.constData();

    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(program, QStringList());
    ASSERT_TRUE(second.waitForStarted(30000));
    const bool ended = waitFinished(second, 90000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 2);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A running viewer that is stopped still has its connection taken by the
    // system, but never answers: the start says so and ends with 3.
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    QProcess third;
    third.setProcessEnvironment(env);
    third.setProcessChannelMode(QProcess::MergedChannels);
    third.start(program, QStringList());
    ASSERT_TRUE(third.waitForStarted(30000));
    const bool thirdEnded = waitFinished(third, 90000);
    ::kill(pid_t(first.processId()), SIGCONT);
    if (!thirdEnded)
        third.kill();
    EXPECT_TRUE(thirdEnded);
    const QByteArray said = third.readAll();
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), 3) << said.constData();
    EXPECT_TRUE(said.contains("does not answer")) << said.constData();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(10000);
    second.waitForFinished(10000);
    third.waitForFinished(10000);
}

// Whether the screen shows anything but its empty background.
bool ScreenShowsAWindow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull())
        return false;
    const QRgb background = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            if (shot.pixel(x, y) != background)
                return true;
    return false;
}

// A plain start without a study writes nothing on its terminal: the debugging
// lines (the installed version among them) are off unless asked for.
TEST(StartupProcess, APlainStartWritesNothingOnTheTerminal)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString program = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    ASSERT_FALSE(ScreenShowsAWindow()) << "the screen is not empty before the start";
    QTemporaryDir runtime;
    const QProcessEnvironment env = ViewerEnvironment(runtime.path());

    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.start(program, QStringList());
    ASSERT_TRUE(viewer.waitForStarted(30000));
    // Up to its window on the screen, drawn: everything before the event loop has run.
    QDeadlineTimer up(180000);
    while (!ScreenShowsAWindow() && !up.hasExpired() && viewer.state() == QProcess::Running)
        viewer.waitForFinished(200);
    const bool shown = viewer.state() == QProcess::Running && ScreenShowsAWindow();
    viewer.kill();
    viewer.waitForFinished(10000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QString::fromLocal8Bit(viewer.readAll()).toStdString(), "");
}

// Started in Korean with a study on the command line, the reader's first
// warning was made in English: the read began before the language was
// installed and makes its texts on its own thread. Its text, said on the
// terminal as it is made, is in Korean.
TEST(StartupProcess, StartedInKoreanWithAStudyTheReadersWarningIsInKorean)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString built = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
    const QString language = QFileInfo(built).absolutePath() + "/../Data/Language/solvaneviewer_ko.qm";
    ASSERT_TRUE(QFileInfo::exists(language)) << language.toStdString();
    const QString source = qEnvironmentVariable("SOLVANE_SOURCE_DIR");
    QFile settings(source + "/resources/Config/Config.xml");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
    QByteArray korean = settings.readAll();
    ASSERT_TRUE(korean.contains("<LanguageValue>en</LanguageValue>"));
    korean.replace("<LanguageValue>en</LanguageValue>", "<LanguageValue>ko</LanguageValue>");

    // The program's base folder is its own folder's parent: a copy in a
    // fresh one, its settings in Korean.
    QTemporaryDir base, runtime, work;
    ASSERT_TRUE(base.isValid() && runtime.isValid() && work.isValid());
    for (const char* folder : {"bin", "Config", "Data/Language"})
        ASSERT_TRUE(QDir(base.path()).mkpath(folder));
    for (const QFileInfo& f : QDir(QFileInfo(built).absolutePath()).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), base.filePath("bin/" + f.fileName())));
    const QString program = base.filePath("bin/solvaneViewer");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::copy(language, base.filePath("Data/Language/solvaneviewer_ko.qm")));
    {
        QFile out(base.filePath("Config/Config.xml"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(korean), korean.size());
    }

    // A study that warns: a file beside its slices that nothing reads as
    // DICOM, left out, as nothing shows a slice missing.
    PhantomSpec spec;
    spec.cols = 16;
    spec.rows = 16;
    spec.slices = 24;
    const QString study = work.filePath("study");
    QString error;
    ASSERT_FALSE(DicomPhantom::Write(spec, study, &error).isEmpty()) << error.toStdString();
    {
        QFile damaged(study + "/X0001.dcm");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(2000, 'x'));
    }

    QProcessEnvironment env = ViewerEnvironment(runtime.path());
    const QString rules = env.value("QT_LOGGING_RULES");
    env.insert("QT_LOGGING_RULES", (rules.isEmpty() ? QString() : rules + ";") + "solvane.dicom*=true");
    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.start(program, {study});
    ASSERT_TRUE(viewer.waitForStarted(30000));
    // The reader's warning, said as it is made; the reader's other lines
    // name the file too.
    QByteArray said;
    QString warning;
    const auto find = [&] {
        for (const QString& l : QString::fromUtf8(said).split(QLatin1Char('\n')))
            if (l.contains(QLatin1String("DICOM read:")) && l.contains(QLatin1String("X0001.dcm"))
                && said.indexOf('\n', said.indexOf(l.toUtf8())) >= 0)
                return l;
        return QString();
    };
    QDeadlineTimer deadline(180000);
    while (warning.isEmpty() && !deadline.hasExpired() && viewer.state() == QProcess::Running) {
        viewer.waitForReadyRead(200);
        said += viewer.readAll();
        warning = find();
    }
    viewer.kill();
    viewer.waitForFinished(10000);
    ASSERT_FALSE(warning.isEmpty()) << said.constData();
    EXPECT_TRUE(warning.contains(QStringLiteral("제외했습니다"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("DICOM으로 읽을 수 있는 내용이 없습니다"))) << warning.toStdString();
    EXPECT_FALSE(warning.contains(QLatin1String("left out"))) << warning.toStdString();
}

} // namespace
