// Text (code page 936) to and from QString, at the edge between the
// toolkit-free code and the widgets.
#pragma once

#include <QString>

#include "textutil/text.h"

namespace vostrel {

QString ToQString(const Text& text);
Text FromQString(const QString& string);

}  // namespace vostrel
