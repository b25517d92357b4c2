#include <QApplication>
#include <QLabel>
#include <QSurfaceFormat>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("solvaneViewer");

    // Placeholder until the main window exists.
    QLabel window(QObject::tr("solvaneViewer"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
