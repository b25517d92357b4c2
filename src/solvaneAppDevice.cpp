// The application object's device, effects and fonts.
#include "solvaneApp.h"

#include "platform/gfx/Device.h"

void solvaneApp::ReleaseDirect3D()
{
    m_pVolumeTexture.reset();
    m_pSculptTexture.reset();
    for (int i = 0; i < 20; ++i) {
        m_pResources.setTexture(i, nullptr);
        m_pResources.setTexture(20 + i, nullptr);
    }
    m_pDevice.reset();
}
