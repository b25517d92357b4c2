/*
 * Sends a message to the installed handler, or to a modal box when there is none. Both functions
 * reach the handler through one static, which is not locked.
 */
#include "Utils/UserMessage.h"

#include <QMessageBox>

namespace solvane {

namespace {
UserMessageHandler& handler()
{
    static UserMessageHandler h;
    return h;
}
} // namespace

void ShowUserMessage(MessageKind kind, const QString& title, const QString& text, QWidget* parent)
{
    // The handler gets no parent, and no box opens after it.
    if (handler()) {
        handler()(kind, title, text);
        return;
    }
    const QMessageBox::Icon icon = kind == MessageKind::Information ? QMessageBox::Information
                                   : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                                    : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

UserMessageHandler SetUserMessageHandler(UserMessageHandler h)
{
    // The old handler is moved out before its slot is overwritten, so the caller can put it back
    // later.
    UserMessageHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace solvane
