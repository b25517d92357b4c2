/*
 * Shows the program's modal message boxes and returns the button pressed, or lets an installed
 * handler give the answer without a box. Both forms of ShowMessage ask the shared handler slot
 * first and only then choose an owner and build the box for the kind. ShowFolder tries the
 * desktop's file browser and goes through ShowMessage when that fails, so its notice reaches the
 * handler too.
 */
#include "AppMessages.h"

#include "platform/sys/Process.h"

#include <QApplication>
#include <QDir>

namespace solvane {

namespace {
MessageHandler& handlerSlot()
{
    // A local static is built on first use, so a handler can be set without depending on the order
    // in which source files initialise their globals.
    static MessageHandler handler;
    return handler;
}

// Qt asks for the buttons' texts under this context; listed here so the
// program's own translation files carry them for the boxes below.
[[maybe_unused]] const char* const kButtonTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"), QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"), QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel")};
// A box without an owner would open beneath a stay-on-top window such as
// the study-load progress, where nobody sees it while it blocks the program:
// it goes on the modal window that is up instead.
QWidget* OwnerFor(QWidget* parent)
{
    // With no modal window up either, this yields null and the box opens without an owner.
    return parent ? parent : QApplication::activeModalWidget();
}
} // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text)
{
    // The handler is not told the parent, and its answer goes back unchecked, even a button the
    // kind does not offer.
    if (handlerSlot())
        return handlerSlot()(kind, title, text);
    parent = OwnerFor(parent);
    switch (kind) {
    case MessageKind::QuestionWithCancel:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                     QMessageBox::No);
    case MessageKind::Information:
        return QMessageBox::information(parent, title, text, QMessageBox::Ok);
    case MessageKind::Warning:
        return QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    case MessageKind::Plain: {
        // The static QMessageBox helpers bring an icon with them, so the kinds without one build
        // their box by hand.
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    case MessageKind::Confirm: {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
        // Enter on an untouched box must not confirm.
        box.setDefaultButton(QMessageBox::Cancel);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    case MessageKind::Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No);
    }
    // Reached only when kind holds a value outside the enum.
    return QMessageBox::NoButton;
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text, const QString& styleSheet,
                                        QMessageBox::StandardButton defaultButton)
{
    // Under a handler the style sheet and defaultButton have no effect.
    if (handlerSlot())
        return handlerSlot()(kind, title, text);
    QMessageBox box(OwnerFor(parent));
    box.setWindowTitle(title);
    box.setText(text);
    box.setStyleSheet(styleSheet);
    switch (kind) {
    case MessageKind::Information: box.setIcon(QMessageBox::Information); box.setStandardButtons(QMessageBox::Ok); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); box.setStandardButtons(QMessageBox::Ok); break;
    case MessageKind::Plain: box.setIcon(QMessageBox::NoIcon); box.setStandardButtons(QMessageBox::Ok); break;
    case MessageKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case MessageKind::QuestionWithCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        break;
    case MessageKind::Confirm:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    }
    // button() gives null for a button the kind lacks, which leaves the kind's own default: a
    // Question given Yes defaults to Yes, given Ok it stays at No.
    if (defaultButton != QMessageBox::NoButton && box.button(defaultButton))
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowFolder(QWidget* parent, const QString& folder)
{
    if (sys::openFolder(folder))
        return;
    ShowMessage(parent, MessageKind::Information, QObject::tr("solvaneViewer"),
                QObject::tr("No file browser is set up on this computer to show the folder:\n%1")
                    .arg(QDir::toNativeSeparators(folder)));
}

void SetMessageHandler(MessageHandler handler)
{
    // An empty std::function tests false in both ShowMessage forms, which brings the boxes back.
    handlerSlot() = std::move(handler);
}

} // namespace solvane
