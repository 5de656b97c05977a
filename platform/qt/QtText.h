// Text between the program's UTF-8 strings and Qt's QString, for every
// window of Kelvo and Tabrix and for the Qt user-interface services.
#pragma once

#include <QString>

#include <string>

namespace kelvo::qt {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace kelvo::qt
