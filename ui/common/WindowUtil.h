// Small helpers every window folder uses: text conversion, the frame that
// holds a child window, and Enter in a control running a command.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace kelvo {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// The MDI frame that holds a window, or the window itself when it stands alone.
QWidget* FrameOf(QWidget* window);

// Shows the window's frame in normal size, in front and active.
void ShowInFront(QWidget* window);

// Enter (or the keypad's Enter) in the control runs the action instead of
// reaching the control.
void OnEnterKey(QWidget* control, std::function<void()> action);

}  // namespace kelvo
