#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace solvane {

enum class MessageKind { Information, Warning, Question };

// Message boxes of the application core. A question offers Yes and No (No
// the default); the others one OK button. Returns the button pressed.
QMessageBox::StandardButton ShowMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text);

// Replaces the boxes (tests answer without a window); an empty handler
// restores them.
using MessageHandler =
    std::function<QMessageBox::StandardButton(MessageKind kind, const QString& title, const QString& text)>;
void SetMessageHandler(MessageHandler handler);

} // namespace solvane
