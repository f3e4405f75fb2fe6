/*
 * Writes counts with US English digit grouping, whatever the user's locale.
 */
#include "app/count_text.h"

#include <QLocale>

namespace vostrel {

QString CountText(long long count) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

}  // namespace vostrel
