#include "AppMessages.h"

namespace solvane {

namespace {
MessageHandler& handlerSlot()
{
    static MessageHandler handler;
    return handler;
}
} // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text)
{
    if (handlerSlot())
        return handlerSlot()(kind, title, text);
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::information(parent, title, text, QMessageBox::Ok);
    case MessageKind::Warning:
        return QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    case MessageKind::Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No);
    }
    return QMessageBox::NoButton;
}

void SetMessageHandler(MessageHandler handler)
{
    handlerSlot() = std::move(handler);
}

} // namespace solvane
