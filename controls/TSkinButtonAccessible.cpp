/*
 * Describes a button to assistive technology and lets it press the button. The name is worked out
 * afresh on each query from the accessible name, the caption glyph or the caption text, so it
 * follows a caption that switches between play and pause. A press is queued on the button's event
 * loop instead of run inside the call.
 */
#include "TSkinButtonAccessible.h"

#include <QPointer>

#include "Glyphs.h"
#include "TSkinButton.h"

namespace {
struct GlyphName {
    char glyph;
    const char* name;
};
constexpr GlyphName kGlyphNames[] = {
    {kGlyphPlay, "Play"},         {kGlyphPause, "Pause"},       {kGlyphStop, "Stop"},
    {kGlyphPrevious, "Previous"}, {kGlyphRewind, "Rewind"},     {kGlyphFastForward, "Fast forward"},
    {kGlyphNext, "Next"},         {kGlyphMinimize, "Minimise"},
};

// "&E&xit" reads "Exit"; a doubled "&" is one "&".
QString WithoutMnemonics(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The mark is skipped and the next character taken as it is, so "A && B" gives "A & B"; a
        // lone "&" at the end has nothing after it and stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}
}  // namespace

TSkinButtonAccessible::TSkinButtonAccessible(TSkinButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

TSkinButton* TSkinButtonAccessible::Button() const {
    return static_cast<TSkinButton*>(widget());
}

QString TSkinButtonAccessible::NameOf(const TSkinButton& button) {
    if (!button.accessibleName().isEmpty()) return button.accessibleName();
    // The whole caption must equal the glyph's caption, so a longer text that contains one is not
    // renamed.
    for (const GlyphName& entry : kGlyphNames)
        if (button.Caption() == GlyphCaption(entry.glyph)) return QString::fromLatin1(entry.name);
    return WithoutMnemonics(button.Caption());
}

QString TSkinButtonAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            return NameOf(*Button());
        case QAccessible::Description:
            return Button()->Hint();
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State TSkinButtonAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = Button()->State() == TSkinButton::vsDown;
    return s;
}

QStringList TSkinButtonAccessible::actionNames() const {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void TSkinButtonAccessible::doAction(const QString& actionName) {
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The press runs after the request has been answered: a press that opens a dialog
    // must not keep the assistive technology waiting for it.
    QPointer<TSkinButton> button = Button();
    QMetaObject::invokeMethod(
        button,
        [button] {
            // The button may have been deleted or disabled between the request and this call, so
            // both are checked here.
            if (button && button->isEnabled()) button->Press();
        },
        Qt::QueuedConnection);
}

QStringList TSkinButtonAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
