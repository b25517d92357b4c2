#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Utils/DcmtkVolumeReader.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VoxelValue.h"
#include "fixtures/DicomPhantom.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"
#include "fixtures/GreyLegend.h"

#include <QCoreApplication>

namespace solvane::test {

// An application object with a phantom study read by the program's one
// reader; the grid and the texture are set up as the study load does.
struct LoadedStudy
{
    TempBase base;
    QTemporaryDir dir;
    solvaneApp app;

    LoadedStudy() { SetApp(&app); }
    ~LoadedStudy()
    {
        reader()->Reset();
        reader()->SetHost(nullptr);
        SetApp(nullptr);
    }
    static DcmtkVolumeReader* reader() { return DcmtkVolumeReader::GetInstance(); }

    bool load(const PhantomSpec& spec)
    {
        if (DicomPhantom::Write(spec, dir.path()).isEmpty())
            return false;
        reader()->SetHost(&app);
        if (!reader()->readDICOMDIR(dir.filePath("IM0001").toStdString(), "", nullptr))
            return false;
        const StudyGrid g = ComputeStudyGrid(*reader(), app.m_nSampleStep);
        for (int a = 0; a < 3; ++a) {
            app.m_volumeInfo.dims[a] = g.dims[a];
            app.m_volumeInfo.extent[a] = g.extent[a];
            app.m_volumeInfo.spacing[a] = g.spacing[a];
        }
        return true;
    }

    // R32F texture of the sampled grid: x along the columns, row 0 at texture
    // y 1, z along the slices; also the texture's value range.
    bool upload()
    {
        const VolumeInfo& vi = app.m_volumeInfo;
        const int* sd = reader()->m_nStoredDims;
        const int step = std::max(app.m_nSampleStep, 1);
        app.m_pVolumeTexture = app.m_pDevice->createVolumeTexture(vi.dims[0], vi.dims[1], vi.dims[2], gfx::FMT_R32F);
        if (!app.m_pVolumeTexture)
            return false;
        gfx::LockedBox box;
        if (!app.m_pVolumeTexture->lockBox(&box, gfx::LOCK_DISCARD))
            return false;
        const VData& v = *reader()->m_pVolume;
        int lo = 0, hi = 0;
        for (int z = 0; z < vi.dims[2]; ++z)
            for (int y = 0; y < vi.dims[1]; ++y) {
                float* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch
                                                      + size_t(vi.dims[1] - 1 - y) * box.rowPitch);
                for (int x = 0; x < vi.dims[0]; ++x) {
                    const size_t index = size_t(z) * step * sd[1] * sd[0] + size_t(y) * step * sd[0]
                                         + size_t(x) * step;
                    const float t = TextureValue(v.GetVoxel(int(index)), vi.rescaleSlope, vi.rescaleIntercept);
                    row[x] = t;
                    lo = std::min(lo, int(t));
                    hi = std::max(hi, int(t));
                }
            }
        app.m_volumeInfo.m_nMinVoxel = lo;
        app.m_volumeInfo.m_nMaxVoxel = hi;
        return app.m_pVolumeTexture->unlockBox();
    }
};

// Gives the application a device (recording or GL), the main effect in its
// slot and a stand-in one-row grey ramp as the current 2D transfer function.
inline bool installDevice(solvaneApp& app, gfx::Device::Mode mode)
{
    if (mode == gfx::Device::Mode::Gl)
        gfx::Device::installDefaultFormat();
    app.m_pDevice = std::make_unique<gfx::Device>(mode);
    if (!app.m_pDevice->isValid())
        return false;
    const QByteArray root = qgetenv("SOLVANE_SOURCE_DIR");
    const QString dir = root.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                                       : QString::fromLocal8Bit(root) + "/resources/effects";
    QString err;
    auto fx = gfx::Effect::createFromFile(app.m_pDevice.get(), gfx::Effect::effectPath("solvaneViewer.asm", dir), &err);
    EXPECT_TRUE(fx) << qPrintable(err);
    if (!fx)
        return false;
    app.m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(fx));
    if (!solvane::test::SetLinearGreyLegend(app))
        return false;
    return true;
}

// A ball of 1000 HU in air (-1000 HU), stored with intercept -1024.
inline PhantomSpec spherePhantom(int n = 32, double radiusVoxels = 10)
{
    PhantomSpec spec;
    spec.cols = spec.rows = spec.slices = n;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
    spec.intercept = -1024;
    const double c = (n - 1) / 2.0;
    spec.hu = [c, radiusVoxels](int x, int y, int z) {
        const double dx = x - c, dy = y - c, dz = z - c;
        return dx * dx + dy * dy + dz * dz <= radiusVoxels * radiusVoxels ? 1000.0 : -1000.0;
    };
    return spec;
}

} // namespace solvane::test
