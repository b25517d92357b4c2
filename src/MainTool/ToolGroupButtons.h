#pragma once

class QPushButton;

// The tool buttons of the panel's slide-in columns; owned by their Qt parent.
struct ToolGroupButtons
{
    QPushButton* m_pBtnDistance = nullptr;
    QPushButton* m_pBtnAngle = nullptr;
    QPushButton* m_pBtnHU = nullptr;
    QPushButton* m_pBtnLineProfile = nullptr;
    QPushButton* m_pBtnFullCapture = nullptr;
    QPushButton* m_pBtnFrameCapture = nullptr;
    QPushButton* m_pBtnFreeCapture = nullptr;
    QPushButton* m_pBtnThumbnail = nullptr;
    QPushButton* m_pBtnArrow = nullptr;
    QPushButton* m_pBtnCircle = nullptr;
    QPushButton* m_pBtnText = nullptr;
    QPushButton* m_pBtnArea = nullptr;
    QPushButton* m_pBtnPath = nullptr;
};
