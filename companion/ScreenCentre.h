#pragma once
// Places a top-level window in the middle of the primary screen, keeping its size.
class QWidget;

void MoveToScreenCentre(QWidget& window);
