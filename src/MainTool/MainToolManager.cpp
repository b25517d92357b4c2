#include "MainTool/MainToolManager.h"

MainToolManager::MainToolManager(QWidget* parent)
    : QWidget(parent)
{
}
