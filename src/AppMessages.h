#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace solvane {

// QuestionWithCancel offers Yes, No and Cancel (No the default); Plain is
// a bare notice: one OK button and no icon; Confirm asks for OK or Cancel
// (Cancel the default), without an icon.
enum class MessageKind { Information, Warning, Question, QuestionWithCancel, Plain, Confirm };

// Message boxes of the application core. A question offers Yes and No (No
// the default); the others one OK button. Returns the button pressed.
QMessageBox::StandardButton ShowMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text);
// The same with the program's message-box style sheet; defaultButton, one
// of the kind's buttons, replaces the kind's default.
QMessageBox::StandardButton ShowMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text, const QString& styleSheet,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Shows a folder in the desktop's file browser; where the desktop has none,
// an information box says where the files are.
void ShowFolder(QWidget* parent, const QString& folder);

// Replaces the boxes (tests answer without a window); an empty handler
// restores them.
using MessageHandler =
    std::function<QMessageBox::StandardButton(MessageKind kind, const QString& title, const QString& text)>;
void SetMessageHandler(MessageHandler handler);

} // namespace solvane
