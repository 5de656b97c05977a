// Rows of many buttons in small windows: a button may give way, when its
// window is narrow, down to the width its caption needs.
#pragma once

#include <QString>

#include <initializer_list>

class QPushButton;

namespace kelvo {

// Lets each button shrink, when its row is short of room, to the width its
// widest caption needs (the style's usual minimum is wider for short
// captions). captions: other texts the buttons may show.
void CompactButtons(std::initializer_list<QPushButton*> buttons,
                    std::initializer_list<QString> captions = {});

}  // namespace kelvo
