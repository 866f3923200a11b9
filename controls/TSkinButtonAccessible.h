#pragma once
// A skinned button as assistive technology sees it: a push button named for what it does
// (its accessible name when one is set, else its transport glyph's meaning, else its
// caption without mnemonic marks), its hint as the description, and a press action.
#include <QAccessibleWidget>

class TSkinButton;

class TSkinButtonAccessible : public QAccessibleWidget {
  public:
    explicit TSkinButtonAccessible(TSkinButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // The name the button goes by, from its accessible name or its caption.
    static QString NameOf(const TSkinButton& button);

  private:
    TSkinButton* Button() const;
};
