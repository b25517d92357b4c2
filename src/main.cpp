#include <QApplication>
#include <QLabel>
#include <QSurfaceFormat>

#include "platform/gfx/Device.h"

int main(int argc, char* argv[])
{
    // Every view window and the rendering device share one GL 3.3 core format.
    gfx::Device::installDefaultFormat();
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
