// Assistive technology sees a result list as a list whose children are its
// entries. An entry's interface is made when it is first asked for, so a
// list of hundreds of thousands of entries costs nothing until then.
#pragma once

namespace vostrel {

// Makes QAccessible::queryAccessibleInterface answer for every
// ResultListView; once per program, later calls do nothing.
void InstallResultListAccessibility();

}  // namespace vostrel
