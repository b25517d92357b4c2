// The application object's device, effects and fonts, and the recovery of a
// lost device.
#include "solvaneApp.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Views/Common/ViewCamera.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "solvaneViewer.h"
#include "Utils/FileRead.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QTime>

#include <algorithm>

using solvane::MessageKind;
using solvane::ShowMessage;

namespace {

const char* const kVolumeEffectFile = "VolumeShader.asm";
const char* const kGeneralEffectFile = "solvaneViewer.asm";

// Reads an effect source once; the copy is what every later device uses.
bool readEffectSource(const QString& path, QByteArray* source)
{
    // A file that cannot be opened leaves source untouched, so it stays null and the next
    // InitDirect3D tries the disk again.
    QFile file;
    if (!solvane::OpenForReading(file, path))
        return false;
    *source = file.read(gfx::Effect::kMaxSourceBytes);
    return true;
}

void warn(const QString& title, const QString& text)
{
    ShowMessage(nullptr, MessageKind::Warning, title, text);
}

} // namespace

// Serves both the first set-up and RecoverLostDevice, which passes the stored window back in. It
// stops at the first failure, after a message to the user, and keeps what was already put in
// place; the caller must not draw with the effects or fonts after false.
bool solvaneApp::InitDirect3D(QWidget* mainWindow)
{
    m_hMainWnd = mainWindow;
    m_nLastFrameMsec = QTime::currentTime().msec();

    // The one device; a lost one is rebuilt in place, since views may still
    // hold it while a recovery runs.
    if (!m_pDevice)
        m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    else if (m_pDevice->testCooperativeLevel() != gfx::CoopLevel::Ok)
        m_pDevice->reset();
    // Covers both paths above, a newly made device and one that was just reset.
    if (!m_pDevice->isValid()) {
        warn(QString(), QObject::tr("D3DX Init Fail"));
        return false;
    }

    QString errors;
    // A null array means the source has not been read yet. Once it is held, the file is not looked
    // up again, so a later change of m_strEffectFolder has no effect on it.
    if (m_volumeEffectSource.isNull()
        && !readEffectSource(gfx::Effect::effectPath(kVolumeEffectFile, m_strEffectFolder), &m_volumeEffectSource)) {
        warn(QString(), QObject::tr("fx file load error volume"));
        return false;
    }
    auto volumeEffect = gfx::Effect::createFromMemory(m_pDevice.get(), m_volumeEffectSource, &errors);
    if (!volumeEffect) {
        warn(QObject::tr("fx compile error1"), errors);
        return false;
    }
    // Stored only after a successful compile; a failure leaves the slot as it was.
    m_pResources.setEffect(ResourceTable::VolumeEffect, std::move(volumeEffect));

    if (m_generalEffectSource.isNull()
        && !readEffectSource(gfx::Effect::effectPath(kGeneralEffectFile, m_strEffectFolder), &m_generalEffectSource)) {
        warn(QString(), QObject::tr("fx file load error solvaneViewer.asm"));
        return false;
    }
    // Keeps text from the volume effect's compile out of the message for this one.
    errors.clear();
    auto generalEffect = gfx::Effect::createFromMemory(m_pDevice.get(), m_generalEffectSource, &errors);
    if (!generalEffect) {
        warn(QObject::tr("fx file load error 33"), errors);
        return false;
    }
    m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(generalEffect));

    auto largeFont = gfx::Font::create(m_pDevice.get(), 20, 8, 100, QStringLiteral("Calibri"));
    auto smallFont = gfx::Font::create(m_pDevice.get(), -13, 0, 700, QStringLiteral("Calibri"));
    // Both fonts are checked before either is stored, so the two slots are filled together or not
    // at all.
    if (!largeFont || !smallFont) {
        warn(QObject::tr("font create error"), QString());
        return false;
    }
    m_pResources.setFont(ResourceTable::LargeFont, std::move(largeFont));
    m_pResources.setFont(ResourceTable::SmallFont, std::move(smallFont));

    // Only grows: a recovery never lowers what the reader plans with.
    m_nVideoMemoryMB = std::max(m_nVideoMemoryMB, gfx::queryVideoMemoryMB(m_pDevice.get()));
    return true;
}

bool solvaneApp::CreateVolumeObjects()
{
    // Replaces existing objects, so pointers taken from m_pVolume or m_pCamera before this call
    // are no longer valid. On the first call the entries are null and delete does nothing.
    for (solvane::Volume*& v : m_pVolume) {
        delete v;
        v = new solvane::Volume;
    }
    for (ViewCamera*& c : m_pCamera) {
        delete c;
        c = new ViewCamera;
    }
    return true;
}

// Textures go first and the device last. Effects and fonts are not touched here; the destructor
// releases them beforehand.
void solvaneApp::ReleaseDirect3D()
{
    m_pVolumeTexture.reset();
    m_pSculptTexture.reset();
    // Covers slots 0 to 39, the two transfer-function sets. setTexture with null is used because
    // release would also drop an effect or font under the same number.
    for (int i = 0; i < 20; ++i) {
        m_pResources.setTexture(i, nullptr);
        m_pResources.setTexture(20 + i, nullptr);
    }
    m_pDevice.reset();
}

// Drops what belonged to the lost context, rebuilds device, effects and fonts through
// InitDirect3D, then the volume texture and transfer tables, and lastly brings the views up to
// date. Each stage uses results of the earlier ones, so the order matters.
void solvaneApp::RecoverLostDevice()
{
    // There is no device before the first InitDirect3D or after ReleaseDirect3D, hence nothing to
    // recover.
    if (!m_pDevice)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Its destructor runs on every way out, including the early returns, so each override cursor
    // set here is taken off again.
    struct CursorRestore {
        ~CursorRestore() { QGuiApplication::restoreOverrideCursor(); }
    } restoreCursor;

    // The same four slots that InitDirect3D fills again below.
    for (int slot : {int(ResourceTable::GeneralEffect), int(ResourceTable::VolumeEffect),
                     int(ResourceTable::LargeFont), int(ResourceTable::SmallFont)})
        m_pResources.release(slot);
    m_pVolumeTexture.reset();
    m_pSculptTexture.reset();
    for (int i = 0; i < 20; ++i) {
        m_pResources.setTexture(i, nullptr);
        m_pResources.setTexture(20 + i, nullptr);
    }

    // The device object stays (the calling view's render still holds it);
    // its context is rebuilt. Nothing goes on without device and effects.
    if (!InitDirect3D(m_hMainWnd)) {
        // The user has already had InitDirect3D's message, so this only goes to the log. The slots
        // stay empty, but m_pDevice is kept, so a later call can try again.
        qWarning() << "The rendering device could not be recovered.";
        return;
    }

    // Stays null without a viewer, which skips the table and editor steps below.
    TransferFunctionsDialog* tf = nullptr;
    if (g_pViewer) {
        g_pViewer->CreateTransferFunctionsDialog();
        tf = g_pViewer->GetTransferFunctionsDialog();
    }
    // Zero means success, and null means no progress dialog. A failure is logged but does not stop
    // the recovery, so the transfer tables and views are still renewed.
    if (m_bStudyLoaded && Buildup3DVolumeTexture(nullptr) != 0)
        qWarning() << "The volume texture could not be rebuilt after the device recovery.";
    if (tf) {
        tf->BuildTransferTables();
        tf->UpdateTransferTextures();
        tf->RenderEditor();
    }
    // The volume texture is rebuilt even without a viewer; everything from here on needs one.
    if (!g_pViewer)
        return;
    // Managers are checked one by one, so a work space that has none is skipped and the others
    // still recover.
    if (MPRManager* mpr = g_pViewer->GetMPRManager())
        mpr->RefreshViews(0, 0, 0);
    if (PanoramaManager* pano = g_pViewer->GetPanoramaManager())
        pano->UpdateViews(0, 0, 0);
    // The tool panel's transfer, brightness, contrast and windowing values go on again.
    if (MainToolManager* tool = g_pViewer->GetMainToolManager())
        tool->ReapplyViewValues();
    // The view devices are set up again last, after the refresh and the tool panel's values. The
    // cross-section views take part in this step only.
    if (MPRManager* mpr = g_pViewer->GetMPRManager())
        mpr->ReinitViewDevices();
    if (PanoramaManager* pano = g_pViewer->GetPanoramaManager())
        pano->ReinitViewDevices();
    if (CrossSectionManager* cross = g_pViewer->GetCrossSectionManager())
        cross->ReinitViewDevices();
}
