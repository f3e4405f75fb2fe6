// Counts as the window writes them.
#pragma once

#include <QString>

namespace vostrel {

// 5320 as "5,320".
QString CountText(long long count);

}  // namespace vostrel
