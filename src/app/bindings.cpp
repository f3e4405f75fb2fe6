#include "app/bindings.h"

#include <atomic>
#include <memory>

#include "app/off_window_thread.h"
#include "region/city_lookup.h"
#include "region/province_table.h"

namespace vostrel {

void BindEvents(MainWindow& window, ScanControl& scans, const Text& endpoint) {
  // Set when the window closes: a city lookup under way is abandoned, so the
  // program ends at once.
  const auto closing = std::make_shared<std::atomic<bool>>(false);
  window.SetEventHandlers({
      .created =
          [&window, endpoint, closing] {
            RunOffWindowThread([&] { LoadProvinces(window, endpoint, closing.get()); });
          },
      .province_list_closed =
          [&window, endpoint, closing] {
            RunOffWindowThread([&] { LoadCities(window, endpoint, nullptr, closing.get()); });
          },
      .start_clicked = [&scans] { scans.ToggleScan(); },
      // Workers start no page between the close and the end of the program.
      .closing =
          [&scans, closing] {
            *closing = true;
            scans.Abandon();
          },
      // Full lists stop a scan as the button does.
      .lists_full =
          [&window, &scans] {
            if (CompareText(window.ButtonCaption(), StopCaption()) == 0) scans.ToggleScan();
          },
  });
}

}  // namespace vostrel
