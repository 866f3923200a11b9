#pragma once
// The accessible objects of the skinned controls, made through one accessible factory.
#include <QString>

class QAccessibleInterface;
class QObject;

// Answers for the skinned controls, the hint (a tool tip named by its text), the
// accessible label and plain top-level windows (as windows); nullptr for everything else.
QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object);
// Installs the factory; installing it again changes nothing.
void InstallSkinAccessibility();
