#include "app/bindings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "app/off_window_thread.h"
#include "app/qt_text.h"
#include "region/city_lookup.h"
#include "region/province_table.h"
#include "web/url_text.h"

namespace vostrel {

void BindEvents(MainWindow& window, ScanControl& scans, const Text& endpoint) {
  // Set when the window closes: a city lookup under way is abandoned, so the
  // program ends at once.
  const auto closing = std::make_shared<std::atomic<bool>>(false);
  // A lookup off the window thread; the city box then says why it stays
  // empty, if it does.
  const auto look_up = [&window, closing](const std::function<void(int*)>& lookup) {
    window.ShowCityLookup(std::nullopt);
    int status = 0;
    RunOffWindowThread([&] { lookup(&status); });
    if (!*closing) window.ShowCityLookup(status);
  };
  window.SetServiceName(ToQString(HostForMessages(endpoint)));
  window.SetEventHandlers({
      .created =
          [&window, endpoint, closing, look_up] {
            look_up([&](int* status) { LoadProvinces(window, endpoint, status, closing.get()); });
          },
      .province_list_closed =
          [&window, endpoint, closing, look_up] {
            look_up([&](int* status) { LoadCities(window, endpoint, status, closing.get()); });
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
