#include "app/bindings.h"

#include "region/city_lookup.h"
#include "region/province_table.h"

namespace vostrel {

void BindEvents(MainWindow& window, ScanControl& scans, const Text& endpoint) {
  window.SetEventHandlers({
      .created = [&window, endpoint] { LoadProvinces(window, endpoint); },
      .province_list_closed = [&window, endpoint] { LoadCities(window, endpoint); },
      .start_clicked = [&scans] { scans.ToggleScan(); },
      // Workers start no page between the close and the end of the program.
      .closing = [&scans] { scans.Abandon(); },
  });
}

}  // namespace vostrel
