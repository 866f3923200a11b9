#pragma once
// An unpainted label laid over an area that another widget paints (the title strip), so
// that assistive technology can read it: its text comes from a provider its owner sets.
// It takes no input and draws nothing, so the pixels under it stay its owner's.
#include <QString>
#include <QWidget>
#include <functional>

class TAccessibleLabel : public QWidget {
    Q_OBJECT
  public:
    explicit TAccessibleLabel(QWidget* parent = nullptr);

    // Marks the widget this label reads for: the window lists the label in its place.
    static void ReadsFor(QWidget* painted);
    static bool IsReadByALabel(const QWidget* widget);

    std::function<QString()> TextProvider;
    QString Text() const { return TextProvider ? TextProvider() : QString(); }
    // Announces the text when it differs from the one announced last.
    void TextChanged();

  private:
    QString announced_;
};
