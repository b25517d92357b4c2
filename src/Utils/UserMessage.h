#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace solvane {

enum class MessageKind { Information, Warning, Critical };

// Shows a modal message box with one OK button. Tests install a handler
// that records the message instead of blocking on a dialog.
void ShowUserMessage(MessageKind kind, const QString& title, const QString& text,
                     QWidget* parent = nullptr);

using UserMessageHandler =
    std::function<void(MessageKind kind, const QString& title, const QString& text)>;
// Replaces the dialog; an empty handler restores it. Returns the previous one.
UserMessageHandler SetUserMessageHandler(UserMessageHandler handler);

} // namespace solvane
